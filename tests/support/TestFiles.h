#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file helpers of the tests.
namespace TestFiles {

// The whole file, or an empty array when it cannot be read.
QByteArray read(const QString& path);
// Creates or truncates the file; false when it cannot be written.
bool write(const QString& path, const QByteArray& content);
// The file's lines, without their line ends (a last empty line is dropped).
QStringList lines(const QString& path);

} // namespace TestFiles
