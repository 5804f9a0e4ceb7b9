#include "DiskIOBot.h"

#include "QsLog.h"
#include "TirpipeMessage.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

DiskIOBot::DiskIOBot() = default;

DiskIOBot::~DiskIOBot()
{
    quit();
    wait();
}

void DiskIOBot::emitUndoneTasks()
{
    LOG_INFO() << "[DiskIOBot::emitUndoneTasks] Restarting left over tasks";
    const QString interrupted = taskStore.takeRunningMark();
    // After "EXIT" the application closed us: the interrupted job runs again.
    // Otherwise the run died during it, and it is never tried again.
    if (!taskStore.takeExitMark() && !interrupted.isEmpty()) {
        LOG_WARN() << "[DiskIOBot::emitUndoneTasks] The last run ended during " << interrupted;
        taskStore.addToBlacklist(interrupted);
        taskStore.remove(interrupted);
    }
    for (const QString& job : taskStore.getAll(false))
        emit jobReceived(job);
}

// The socket opens before the leftover jobs go out, so a second generator
// finds the first and leaves its buffer alone; nothing is served before the
// event loop runs, so the leftover jobs still come first.
void DiskIOBot::run()
{
    server = new QLocalServer;
    const bool ready = listen();
    qDebug().noquote() << "Thread ready" << (ready ? "true" : "false");
    if (!ready) {
        LOG_ERROR() << "[DiskIOBot::run] Could not listen on " << m_serverPath
                    << "; another generator may be running.";
        delete server;
        server = nullptr;
        emit listenFailed();
        return;
    }
    connect(server, &QLocalServer::newConnection, this, &DiskIOBot::receivedNewRequest,
            Qt::DirectConnection);
    emitUndoneTasks();
    exec();
    delete server;
    server = nullptr;
}

// Only the user who runs the programs may send jobs. A socket file left by a
// dead generator is cleared; a live one is left to its owner.
bool DiskIOBot::listen()
{
    m_serverPath = TirpipeMessage::serverPath();
    if (m_serverPath.isEmpty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_serverPath);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(m_serverPath);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    return server->listen(m_serverPath);
}

void DiskIOBot::receivedNewRequest()
{
    QLocalSocket* client = server->nextPendingConnection();
    if (!client)
        return;
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    QString message;
    if (!TirpipeMessage::receive(*client, kMessageTimeoutMs, message)) {
        client->abort();
        client->deleteLater();
        return;
    }
    // The client kills the generator right after this answer: mark first.
    if (message == QLatin1String("EXIT"))
        taskStore.setExitMark();
    client->write(TirpipeMessage::acknowledgement());
    client->flush();
    client->disconnectFromServer();
    if (message == QLatin1String("PING"))
        return;
    emit jobReceived(message);
    if (message.endsWith(QLatin1String("|0")))
        emit jobReceived(message);
}
