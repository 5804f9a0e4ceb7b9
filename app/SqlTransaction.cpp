#include "SqlTransaction.h"

#include "QsLog.h"

#include <QSqlError>
#include <QSqlQuery>

SqlTransaction::SqlTransaction(const QSqlDatabase& db, int* depth, const char* prefix)
    : db(db), depth(depth), prefix(prefix), outermost(*depth == 0)
{
    ++*depth;
    if (!outermost)
        return;
    QString error;
    open = exec("BEGIN", &error);
    if (!open)
        LOG_ERROR() << prefix << "BEGIN failed:" << error;
}

SqlTransaction::~SqlTransaction()
{
    --*depth;
    if (outermost && open)
        exec("ROLLBACK");
}

bool SqlTransaction::commit()
{
    if (!outermost)
        return true;
    if (!open)
        return false;
    open = false;
    QString error;
    if (exec("COMMIT", &error))
        return true;
    LOG_ERROR() << prefix << "COMMIT failed, rolled back:" << error;
    // SQLite keeps the transaction after some failed commits (a busy file);
    // left open, it would swallow every later operation of this connection.
    exec("ROLLBACK");
    return false;
}

bool SqlTransaction::exec(const char* statement, QString* error)
{
    QSqlQuery query(db);
    if (query.exec(QLatin1String(statement)))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}
