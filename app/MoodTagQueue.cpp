/*
 * Hands each write to the object's own thread as a queued call. The object lives on that thread,
 * so its event loop runs writeNow for one file at a time, in the order the calls were posted.
 */
#include "MoodTagQueue.h"

#include "QsLog.h"

#include <QElapsedTimer>
#include <QMetaObject>

MoodTagQueue::MoodTagQueue() : QObject(nullptr)
{
    thread.setObjectName(QStringLiteral("MoodTagQueue"));
    moveToThread(&thread);
    thread.start();
}

MoodTagQueue::~MoodTagQueue()
{
    // Has to come before quit, which ends the event loop and would drop writes still waiting.
    flush();
    thread.quit();
    thread.wait();
}

void MoodTagQueue::enqueue(const QString& path, const MoodTagWriter::Values& values)
{
    QMetaObject::invokeMethod(
        this, [this, path, values] { writeNow(path, values); }, Qt::QueuedConnection);
}

void MoodTagQueue::flush()
{
    // A blocking call from the queue's own thread, or to a stopped one, would wait forever.
    if (QThread::currentThread() == &thread || !thread.isRunning())
        return;
    // The queue runs in order: this returns once the writes before it have.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::BlockingQueuedConnection);
}

void MoodTagQueue::writeNow(const QString& path, const MoodTagWriter::Values& values)
{
    QString why;
    QElapsedTimer clock;
    clock.start();
    const bool ok = MoodTagWriter::write(path, values, &why);
    if (ok)
        LOG_DEBUG() << "[MoodTagQueue::writeNow] Wrote the mood tags of " << path << " in "
                    << clock.elapsed() << " ms";
    else
        LOG_WARN() << "[MoodTagQueue::writeNow] The mood tags of " << path
                   << " were not written: " << why;
    emit written(path, ok);
}
