#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <map>
#include <mutex>

class QThread;

// One connection to an SQLite file per thread: a Qt connection may only be used
// by the thread that opened it. A thread's connection is opened on its first
// use and removed when that thread finishes, or with this object. The first
// thread to ask gets Qt's default connection. Destroy it only once no other
// thread uses it.
class ThreadConnections : public QObject
{
public:
    explicit ThreadConnections(const QString& path);
    ~ThreadConnections() override;
    ThreadConnections(const ThreadConnections&) = delete;
    ThreadConnections& operator=(const ThreadConnections&) = delete;

    // The calling thread's connection. When opening it fails, logs at ERROR
    // openFailure, the path and the driver's error text; the connection is
    // then kept closed, so its statements fail and are logged by the caller.
    QSqlDatabase local(const char* openFailure);

private:
    struct Entry
    {
        QSqlDatabase db;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
    };

    QSqlDatabase open(const char* openFailure);
    void watch(QThread* thread);
    void release(QThread* thread);
    static void close(Entry& entry);

    const QString path;
    int serial = 0;
    std::map<QThread*, Entry> connections;
    std::mutex guard; // not QMutex, for the reason given in SQLiteDAOMusicInfo.h
};
