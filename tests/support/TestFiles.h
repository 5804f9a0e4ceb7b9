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
// A working directory as the run command prepares it: `shipped`'s icons,
// models and tables, default image and database script copied below
// `dir`/resources, with the empty cache and log folders. False on a failure.
bool prepareWorkingDir(const QString& shipped, const QString& dir);

} // namespace TestFiles
