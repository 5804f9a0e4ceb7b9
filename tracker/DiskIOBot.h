#pragma once

#include "TaksPersistenceManager.h"

#include <QString>
#include <QThread>

class QLocalServer;

// The generator's job server: a thread of its own that hands on the jobs an
// earlier run left in the task buffer, opens "tirpipe", then acknowledges
// every message at once and passes each job on.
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
    // The socket could not be opened: the generator has nothing to do.
    void listenFailed();

public slots:
    void emitUndoneTasks();

private slots:
    void receivedNewRequest();

protected:
    void run() override;

private:
    // Whether the job's image was saved after the note of it taken at its start.
    static bool savedItsImage(const QString& desc, const QString& imageBefore);
    bool anotherGeneratorListens() const;
    bool listen();

    QLocalServer* server = nullptr;
    QString m_serverPath;
    TaksPersistenceManager taskStore;
};
