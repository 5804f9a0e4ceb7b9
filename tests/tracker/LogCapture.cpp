/*
 * Joins the process-wide logger on construction and leaves it on destruction, keeping the lines in
 * between.
 */
#include "LogCapture.h"

#include "QsLog.h"

LogCapture::LogCapture()
{
    QsLogging::Logger::instance().setLoggingLevel(QsLogging::TraceLevel);
    QsLogging::Logger::instance().addDestination(this);
}

LogCapture::~LogCapture()
{
    QsLogging::Logger::instance().removeDestination(this);
}

// A line reads "LEVEL yyyy-MM-ddThh:mm:ss.zzz message"; the level is 5 wide.
void LogCapture::write(const QString& line)
{
    // 30 is the level's 5, a blank, the time's 23 and another blank.
    m_lines << line.left(5).trimmed() + QLatin1Char(' ') + line.mid(30);
}

QStringList LogCapture::starting(const QString& prefix) const
{
    QStringList found;
    for (const QString& l : m_lines)
        if (l.startsWith(prefix))
            found << l;
    return found;
}
