#pragma once

#include "LogStream.h"
#include "QsLogLevel.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

namespace QsLogging {

class Destination;

// The process-wide logger. Destinations are registered at start-up, before
// other threads log, and are owned by whoever registered them.
class Logger
{
public:
    static Logger& instance();

    void setLoggingLevel(Level level);
    Level loggingLevel() const;

    void addDestination(Destination* destination);
    // Lets an owner delete its destination while the logger lives on.
    void removeDestination(Destination* destination);

    // Hands one finished line to every destination, in the order they were added.
    void write(const QString& line);

private:
    friend class LogLine;
    Logger() = default;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void enqueueWrite(const QString& line);

    QMutex m_mutex;
    std::atomic<int> m_level{InfoLevel};
    QList<Destination*> m_destinations;
};

// One message under construction; written to the logger when destroyed, at
// the end of the log statement.
class LogLine
{
public:
    explicit LogLine(Level level);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogStream& stream() { return m_stream; }

private:
    Level m_level;
    QString m_buffer;
    LogStream m_stream;
};

// Turns a streamed log statement into a void expression, so the filter
// below is a plain conditional: no dangling else, no evaluation when filtered.
struct LogVoidify
{
    void operator&(LogStream&) {}
};

} // namespace QsLogging

#define QSLOG_AT(level)                                                                            \
    (QsLogging::Logger::instance().loggingLevel() > (level))                                       \
        ? (void)0                                                                                  \
        : QsLogging::LogVoidify() & QsLogging::LogLine(level).stream()

#define LOG_TRACE() QSLOG_AT(QsLogging::TraceLevel)
#define LOG_DEBUG() QSLOG_AT(QsLogging::DebugLevel)
#define LOG_INFO() QSLOG_AT(QsLogging::InfoLevel)
#define LOG_WARN() QSLOG_AT(QsLogging::WarnLevel)
#define LOG_ERROR() QSLOG_AT(QsLogging::ErrorLevel)
#define LOG_FATAL() QSLOG_AT(QsLogging::FatalLevel)
