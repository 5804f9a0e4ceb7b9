#pragma once

#include "Destination.h"

#include <QStringList>

// Collects the messages (level and time stripped) the process logs while it
// lives, at every level.
class LogCapture : public QsLogging::Destination
{
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(const QString& line) override;

    const QStringList& lines() const { return m_lines; }
    // The messages that start with `prefix`.
    QStringList starting(const QString& prefix) const;

private:
    QStringList m_lines;
};
