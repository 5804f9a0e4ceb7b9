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
    // After a normal close the first job was interrupted, not fatal: run it again.
    const bool closedNormally = taskStore.takeExitMark();
    for (const QString& job : taskStore.getAll(!closedNormally))
        emit jobReceived(job);
}

void DiskIOBot::run()
{
    server = new QLocalServer;
    const bool ready = listen();
    connect(server, &QLocalServer::newConnection, this, &DiskIOBot::receivedNewRequest,
            Qt::DirectConnection);
    qDebug().noquote() << "Thread ready" << (ready ? "true" : "false");
    exec();
    delete server;
    server = nullptr;
}

// Only the user who runs the programs may send jobs. A socket file left by a
// dead generator is cleared; a live one is left to its owner.
bool DiskIOBot::listen()
{
    const QString name = QLatin1String(TirpipeMessage::kServerName);
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(name);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    return server->listen(name);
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
