/*
 * Formats log items as text into the caller's string, which must outlive the stream. Each operator
 * writes its item and a blank through one QTextStream, then returns the object for chaining. The
 * string overloads convert to QString first and share quoted().
 */
#include "LogStream.h"

namespace QsLogging {

LogStream::LogStream(QString* buffer) : m_text(buffer, QIODevice::WriteOnly) {}

LogStream& LogStream::operator<<(const char* literal)
{
    // A null pointer is replaced by text here, before QTextStream could read through it.
    m_text << (literal ? literal : "(null)") << ' ';
    return *this;
}

LogStream& LogStream::operator<<(char c)
{
    m_text << c << ' ';
    return *this;
}

LogStream& LogStream::operator<<(bool value)
{
    m_text << (value ? "true" : "false") << ' ';
    return *this;
}

LogStream& LogStream::operator<<(const QString& value)
{
    quoted(value);
    return *this;
}

LogStream& LogStream::operator<<(QLatin1String value)
{
    quoted(QString(value));
    return *this;
}

LogStream& LogStream::operator<<(const QByteArray& value)
{
    quoted(QString::fromUtf8(value));
    return *this;
}

LogStream& LogStream::operator<<(const std::string& value)
{
    quoted(QString::fromStdString(value));
    return *this;
}

LogStream& LogStream::operator<<(const QStringList& values)
{
    // The values a and b give ("a", "b"); an empty list gives ().
    m_text << '(';
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_text << ", ";
        m_text << '"' << values.at(i) << '"';
    }
    m_text << ") ";
    return *this;
}

LogStream& LogStream::operator<<(const void* pointer)
{
    m_text << "0x" << QString::number(reinterpret_cast<quintptr>(pointer), 16) << ' ';
    return *this;
}

void LogStream::quoted(const QString& value)
{
    m_text << '"' << value << "\" ";
}

} // namespace QsLogging
