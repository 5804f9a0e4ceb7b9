/*
 * Moves the test into a temporary directory and opens the database there for each request. All
 * paths are relative and the current directory belongs to the whole process, so the static methods
 * reach whatever directory is current when they are called.
 */
#include "DatabaseFixture.h"

#include "QsLog.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <functional>

namespace {

const QString kInspector = QStringLiteral("inspector");
const QString kScript = QStringLiteral("resources/scripts/create_database.sql");

// Runs work on a short-lived connection of its own, removed afterwards.
void withConnection(const std::function<void(QSqlDatabase&)>& work)
{
    {
        // The connection name is shared, so work must not call exec(), rows() or count() itself.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kInspector);
        db.setDatabaseName(QStringLiteral("resources/mood.db"));
        if (db.open())
            work(db);
        else
            qWarning() << "inspector cannot open the database:" << db.lastError().text();
        db.close();
    }
    // Qt wants no QSqlDatabase or query left on a connection being removed; the inner block has
    // ended db's life by now.
    QSqlDatabase::removeDatabase(kInspector);
}

} // namespace

DatabaseFixture::DatabaseFixture()
{
    m_previous = QDir::currentPath();
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("resources/scripts")))
        return;
    QDir::setCurrent(m_dir.path());
    m_valid = QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/scripts/create_database.sql"),
                          kScript);
}

DatabaseFixture::~DatabaseFixture()
{
    // Must precede the removal of the directory, which happens when m_dir is destroyed after this
    // body.
    QDir::setCurrent(m_previous);
}

void DatabaseFixture::writeScript(const QByteArray& text)
{
    QFile::remove(kScript);
    if (text.isNull())
        return;
    QFile file(kScript);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

bool DatabaseFixture::exec(const QStringList& statements)
{
    bool ok = true;
    withConnection([&](QSqlDatabase& db) {
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                // Later statements still run, and no transaction undoes the earlier ones.
                ok = false;
            }
        }
    });
    return ok;
}

QList<QVariantList> DatabaseFixture::rows(const QString& statement)
{
    QList<QVariantList> result;
    withConnection([&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            qWarning() << statement << query.lastError().text();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            result << row;
        }
    });
    return result;
}

int DatabaseFixture::count(const QString& table)
{
    const QList<QVariantList> result = rows(QStringLiteral("SELECT count(*) FROM %1;").arg(table));
    // A count yields one row even for an empty table, so no row means the query failed.
    return result.isEmpty() ? -1 : result.first().first().toInt();
}

