#pragma once

#include "MoodTagWriter.h"

#include <QObject>
#include <QString>
#include <QThread>

// Writes mood tags one file after another on a thread of its own, so neither
// a correction nor an import waits for the disk. A file that cannot be
// written gets a warning in the log and nothing else happens.
class MoodTagQueue : public QObject
{
    Q_OBJECT
public:
    MoodTagQueue();
    // Writes what is still queued, then ends the thread.
    ~MoodTagQueue() override;

    // Any thread: queues a write of `values` into `path`.
    void enqueue(const QString& path, const MoodTagWriter::Values& values);
    // Waits until every write queued so far is done.
    void flush();

signals:
    // On the queue's thread, after each write.
    void written(QString path, bool ok);

private:
    void writeNow(const QString& path, const MoodTagWriter::Values& values);

    QThread thread;
};
