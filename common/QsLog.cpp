/*
 * Turns a log statement into one line and passes it to the registered destinations. A LogLine
 * gathers the text; its destructor adds level and time and calls enqueueWrite(), which holds the
 * mutex while write() visits the destinations. The threshold is atomic, so reading it needs no
 * lock.
 */
#include "QsLog.h"

#include "Destination.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cassert>

namespace QsLogging {

namespace {

const char* levelName(Level level)
{
    switch (level) {
    case TraceLevel:
        return "TRACE";
    case DebugLevel:
        return "DEBUG";
    case InfoLevel:
        return "INFO";
    case WarnLevel:
        return "WARN";
    case ErrorLevel:
        return "ERROR";
    case FatalLevel:
        return "FATAL";
    }
    assert(!"bad log level");
    return "";
}

} // namespace

Logger& Logger::instance()
{
    static Logger logger;
    return logger;
}

void Logger::setLoggingLevel(Level level)
{
    m_level.store(level, std::memory_order_relaxed);
}

Level Logger::loggingLevel() const
{
    return static_cast<Level>(m_level.load(std::memory_order_relaxed));
}

void Logger::addDestination(Destination* destination)
{
    assert(destination);
    m_destinations.append(destination);
}

void Logger::removeDestination(Destination* destination)
{
    // Waits for a line being written, so once this returns enqueueWrite() no longer uses the
    // destination.
    QMutexLocker lock(&m_mutex);
    m_destinations.removeAll(destination);
}

void Logger::write(const QString& line)
{
    for (Destination* destination : qAsConst(m_destinations)) {
        if (!destination) {
            assert(!"null log destination");
            continue;
        }
        destination->write(line);
    }
}

void Logger::enqueueWrite(const QString& line)
{
    // Keeps lines from different threads whole. The mutex is not recursive: a destination that
    // logs from its own write() would deadlock.
    QMutexLocker lock(&m_mutex);
    write(line);
}

LogLine::LogLine(Level level) : m_level(level), m_stream(&m_buffer) {}

LogLine::~LogLine()
{
    // An exception leaving a destructor would terminate the program.
    try {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
        // All three values go into one arg() call, so a "%1" inside the message is not replaced.
        const QString line =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(levelName(m_level)).rightJustified(5, QLatin1Char(' ')),
                     stamp, m_buffer);
        Logger::instance().enqueueWrite(line);
    } catch (...) {
        assert(!"exception in logger helper destructor");
    }
}

} // namespace QsLogging
