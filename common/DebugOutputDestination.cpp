/*
 * Converts each line to the locale's encoding and writes it to stderr with its newline in one
 * call, then flushes.
 */
#include "DebugOutputDestination.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace QsLogging {

void DebugOutputDestination::write(const QString& message)
{
    QByteArray bytes = message.toLocal8Bit();
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace QsLogging
