#pragma once

#include "Destination.h"

#include <QMutex>
#include <QStringList>

// Collects every log line written while it exists, from any thread.
class LogCapture : public QsLogging::Destination
{
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(const QString& line) override;
    // The messages (the text after level and time-stamp) at a level name, in order.
    QStringList messages(const QString& level) const;
    // Every message, each prefixed by its level name as the line has it.
    QStringList all() const;
    // The entries of all() that start with `prefix` (such as "ERROR [Class::op]").
    QStringList starting(const QString& prefix) const;

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};
