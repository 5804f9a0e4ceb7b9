#include "FileDestination.h"

namespace QsLogging {

FileDestination::FileDestination(const QString& filePath)
{
    m_file.setFileName(filePath);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        m_stream.setDevice(&m_file);
        // Titles and paths are often non-ASCII; keep them readable whatever the locale.
        m_stream.setCodec("UTF-8");
    }
}

void FileDestination::write(const QString& message)
{
    if (!m_stream.device())
        return;
    m_stream << message << Qt::endl;
    m_stream.flush();
}

} // namespace QsLogging
