#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <string>
#include <type_traits>

namespace QsLogging {

// The stream a log statement writes to. Every item is followed by one blank;
// string values stand in double quotes, unescaped, so paths and titles appear
// in the log exactly as they are. Literals are copied unchanged.
class LogStream
{
public:
    explicit LogStream(QString* buffer);

    LogStream& operator<<(const char* literal);
    LogStream& operator<<(char c);
    LogStream& operator<<(bool value);
    LogStream& operator<<(const QString& value);
    LogStream& operator<<(QLatin1String value);
    LogStream& operator<<(const QByteArray& value);
    LogStream& operator<<(const std::string& value);
    LogStream& operator<<(const QStringList& values);
    LogStream& operator<<(const void* pointer);

    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    LogStream& operator<<(T value)
    {
        return number(static_cast<qlonglong>(value));
    }

    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    LogStream& operator<<(T value)
    {
        return number(static_cast<qulonglong>(value));
    }

    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    LogStream& operator<<(T value)
    {
        return number(static_cast<double>(value));
    }

private:
    template <typename N> LogStream& number(N value)
    {
        m_text << value << ' ';
        return *this;
    }
    void quoted(const QString& value);

    QTextStream m_text;
};

} // namespace QsLogging
