#pragma once

#include "Destination.h"

#include <QFile>
#include <QTextStream>

namespace QsLogging {

// Writes each line to a file and flushes at once, so a crash loses nothing
// that was logged before it. A file that cannot be opened silently gets nothing.
class FileDestination : public Destination
{
public:
    explicit FileDestination(const QString& filePath);
    void write(const QString& message) override;

private:
    QFile m_file;
    QTextStream m_stream;
};

} // namespace QsLogging
