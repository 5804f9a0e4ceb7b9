#pragma once

#include "LogCapture.h"

#include "Destination.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A temporary working directory holding "resources/" with a copy of the real
// creation script, made current for the life of the fixture.
class DatabaseFixture
{
public:
    DatabaseFixture();
    ~DatabaseFixture();
    DatabaseFixture(const DatabaseFixture&) = delete;
    DatabaseFixture& operator=(const DatabaseFixture&) = delete;

    bool isValid() const { return m_valid; }
    // Replaces the creation script; a null text removes it.
    void writeScript(const QByteArray& text);

    // Runs statements on "resources/mood.db" through a connection of its own,
    // the way another program would see the file. False when one fails.
    static bool exec(const QStringList& statements);
    // All rows of a query, each a list of its column values.
    static QList<QVariantList> rows(const QString& statement);
    static int count(const QString& table);

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_valid = false;
};

