/*
 * Registers itself with the global logger on construction and unregisters on destruction, keeping
 * each line as formatted. The readers cut level and message out by fixed column, so they depend on
 * the logger's line layout. The mutex lets threads log while a test reads.
 */
#include "LogCapture.h"

#include "QsLog.h"

#include <QMutexLocker>

namespace {

// "%1 %2 %3": the level right-aligned in five characters, then the 23-character time-stamp.
const int kLevelWidth = 5;
// 5 + 1 + 23 + 1 = 30, the column of the first message character.
const int kMessageStart = kLevelWidth + 1 + 23 + 1;

} // namespace

LogCapture::LogCapture()
{
    QsLogging::Logger::instance().addDestination(this);
}

LogCapture::~LogCapture()
{
    QsLogging::Logger::instance().removeDestination(this);
}

void LogCapture::write(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    m_lines << line;
}

QStringList LogCapture::messages(const QString& level) const
{
    // Padded as in the line: "INFO" becomes " INFO ", so the match covers the whole level column.
    const QString head = level.rightJustified(kLevelWidth, QLatin1Char(' ')) + QLatin1Char(' ');
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const QString& line : m_lines) {
        if (line.startsWith(head))
            result << line.mid(kMessageStart);
    }
    return result;
}

QStringList LogCapture::all() const
{
    QMutexLocker lock(&m_mutex);
    QStringList result;
    for (const QString& line : m_lines)
        result << line.left(kLevelWidth).trimmed() + QLatin1Char(' ') + line.mid(kMessageStart);
    return result;
}

QStringList LogCapture::starting(const QString& prefix) const
{
    QStringList found;
    // all() takes the lock itself; holding the non-recursive mutex here as well would deadlock.
    for (const QString& entry : all())
        if (entry.startsWith(prefix))
            found << entry;
    return found;
}
