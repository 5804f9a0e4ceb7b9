#pragma once

#include <QSqlDatabase>

// A transaction on one connection that nested scopes join: SQLite does not
// nest transactions, so only the outermost scope executes BEGIN and COMMIT,
// and an operation with the look-ups it calls is stored whole or not at all.
class SqlTransaction
{
public:
    // depth counts the scopes open on this connection; prefix names the
    // operation in error lines. A failed BEGIN is logged at ERROR.
    SqlTransaction(const QSqlDatabase& db, int* depth, const char* prefix);
    // Rolls back an outermost transaction that was not committed.
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // Commits when outermost; an inner scope leaves that to the outer one.
    // A failed COMMIT is logged at ERROR and rolled back. False when the work
    // is not stored.
    bool commit();

private:
    // Runs a statement; on failure stores the driver's error text in error.
    bool exec(const char* statement, QString* error = nullptr);

    QSqlDatabase db;
    int* depth;
    const char* prefix;
    const bool outermost;
    bool open = false;
};
