#include "ThreadConnections.h"

#include "QsLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

ThreadConnections::ThreadConnections(const QString& path) : QObject(nullptr), path(path) {}

ThreadConnections::~ThreadConnections()
{
    const std::lock_guard<std::mutex> lock(guard);
    for (auto& entry : connections)
        close(entry.second);
    connections.clear();
}

QSqlDatabase ThreadConnections::local(const char* openFailure)
{
    QThread* thread = QThread::currentThread();
    QSqlDatabase db;
    {
        const std::lock_guard<std::mutex> lock(guard);
        const auto found = connections.find(thread);
        if (found != connections.end())
            return found->second.db;
        db = open(openFailure);
        connections[thread].db = db;
    }
    // Outside the guard: Qt takes its own locks here, and the thread that
    // ends calls release while Qt may hold them.
    watch(thread);
    return db;
}

QSqlDatabase ThreadConnections::open(const char* openFailure)
{
    const QString name = serial == 0 ? QString::fromLatin1(QSqlDatabase::defaultConnection)
                                     : QStringLiteral("%1 thread %2").arg(path).arg(serial);
    ++serial;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (db.open()) {
        // Write-ahead logging: readers never block the writer of another
        // thread, and a commit syncs the log alone, not journal and file.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
    } else {
        LOG_ERROR() << openFailure << path << db.lastError().text();
    }
    return db;
}

void ThreadConnections::watch(QThread* thread)
{
    // finished comes from the ending thread itself, the last moment it can
    // close its own connection; destroyed covers threads Qt merely adopted.
    auto finished = connect(
        thread, &QThread::finished, this, [this, thread] { release(thread); },
        Qt::DirectConnection);
    auto destroyed = connect(
        thread, &QObject::destroyed, this, [this, thread] { release(thread); },
        Qt::DirectConnection);
    const std::lock_guard<std::mutex> lock(guard);
    Entry& entry = connections[thread];
    entry.finished = finished;
    entry.destroyed = destroyed;
}

void ThreadConnections::release(QThread* thread)
{
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = connections.find(thread);
    if (found == connections.end())
        return;
    close(found->second);
    connections.erase(found);
}

void ThreadConnections::close(Entry& entry)
{
    // A restarted thread opens anew and is watched anew.
    QObject::disconnect(entry.finished);
    QObject::disconnect(entry.destroyed);
    const QString name = entry.db.connectionName();
    entry.db.close();
    // Only once the last handle is gone, or Qt warns the connection is in use.
    entry.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}
