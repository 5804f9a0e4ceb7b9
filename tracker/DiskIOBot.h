#pragma once

#include "TaksPersistenceManager.h"

#include <QString>
#include <QThread>

class QLocalServer;

// The generator's job server: a thread of its own that first hands on the
// jobs an earlier run left in the task buffer, then listens on "tirpipe",
// acknowledges every message at once and passes each job on.
class DiskIOBot : public QThread
{
    Q_OBJECT

public:
    // The client waits this long for an answer; the server waits as long for a message.
    static constexpr int kMessageTimeoutMs = 30000;

    DiskIOBot();
    ~DiskIOBot() override;

signals:
    void jobReceived(QString jobDec);

public slots:
    void emitUndoneTasks();

private slots:
    void receivedNewRequest();

protected:
    void run() override;

private:
    bool listen();

    QLocalServer* server = nullptr;
    TaksPersistenceManager taskStore;
};
