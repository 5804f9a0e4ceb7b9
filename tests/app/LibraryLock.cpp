/*
 * Takes an exclusive SQLite lock through a named connection of its own, and rolls back on
 * destruction so the rows stay as they were.
 */
#include "LibraryLock.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
const char* const kConnection = "library-lock";
}

LibraryLock::LibraryLock(const QString& path)
{
    QSqlDatabase holder =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    holder.setDatabaseName(path);
    QSqlQuery lock(holder);
    m_held = holder.open() && lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE;")) &&
             lock.exec(QStringLiteral("BEGIN EXCLUSIVE;")) &&
             lock.exec(QStringLiteral("UPDATE songs SET song_title = song_title;"));
}

LibraryLock::~LibraryLock()
{
    {
        // False: a connection that failed to open is not opened again here.
        QSqlDatabase holder = QSqlDatabase::database(QLatin1String(kConnection), false);
        if (holder.isOpen())
            QSqlQuery(holder).exec(QStringLiteral("ROLLBACK;"));
        holder.close();
    }
    // removeDatabase() needs every handle gone, hence the inner scope above.
    QSqlDatabase::removeDatabase(QLatin1String(kConnection));
}
