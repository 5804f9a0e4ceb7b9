#include "DiskIOBot.h"

#include "PeerCredentials.h"
#include "QsLog.h"
#include "TIRHandler.h"
#include "TirpipeMessage.h"
#include "TrackingImage.h"
#include "TrackingJob.h"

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
    QString imageBefore;
    const QString interrupted = taskStore.takeRunningMark(&imageBefore);
    // After "EXIT" the application closed us: the interrupted job runs again.
    // Otherwise the run died during it, and it is never tried again, unless
    // it died after saving the image: then the job was done.
    if (!taskStore.takeExitMark() && !interrupted.isEmpty()) {
        if (savedItsImage(interrupted, imageBefore)) {
            LOG_INFO() << "[DiskIOBot::emitUndoneTasks] The last run ended after drawing "
                       << interrupted;
        } else {
            LOG_WARN() << "[DiskIOBot::emitUndoneTasks] The last run ended during " << interrupted;
            TIRHandler::giveUp(taskStore, interrupted);
        }
        taskStore.remove(interrupted);
    }
    for (const QString& job : taskStore.getAll(false))
        emit jobReceived(job);
}

// A second generator finds the first one's socket and leaves before it
// touches the buffer. The leftover jobs are read before the socket opens, so a
// job sent during the start is not also taken for a leftover.
void DiskIOBot::run()
{
    server = new QLocalServer;
    m_serverPath = TirpipeMessage::serverPath();
    const bool alone = !m_serverPath.isEmpty() && !anotherGeneratorListens();
    if (alone)
        emitUndoneTasks();
    const bool ready = alone && listen();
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
    exec();
    delete server;
    server = nullptr;
}

bool DiskIOBot::savedItsImage(const QString& desc, const QString& imageBefore)
{
    TrackingJob job;
    if (!TrackingJob::parse(desc, job))
        return false;
    const QString now = TrackingImage::savedState(job.id);
    return !now.isEmpty() && now != imageBefore;
}

bool DiskIOBot::anotherGeneratorListens() const
{
    QLocalSocket probe;
    probe.connectToServer(m_serverPath);
    const bool live = probe.waitForConnected(1000);
    probe.abort();
    return live;
}

// Only the user who runs the programs may send jobs. A socket file left by a
// dead generator is cleared first.
bool DiskIOBot::listen()
{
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
    // The socket's folder keeps other users out; should it be opened up (by
    // hand, on a file system without modes), who connected still decides.
    uint peer = 0;
    if (!PeerCredentials::isOwnUser(client->socketDescriptor(), &peer)) {
        LOG_WARN() << "[DiskIOBot::receivedNewRequest] Refused a connection from uid" << peer;
        client->abort();
        client->deleteLater();
        return;
    }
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
