/*
 * Wraps QFile and QDir for the tests, reporting trouble as an empty result or false, and lays out
 * the resources folder a run starts from.
 */
#include "TestFiles.h"

#include <QDir>

#include <QFile>

namespace TestFiles {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A short write counts as a failure too, not only a file that does not open.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QStringList lines(const QString& path)
{
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped; an empty file splits into one
    // "" and so ends as no lines.
    QStringList all = QString::fromUtf8(read(path)).split(QLatin1Char('\n'));
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

bool prepareWorkingDir(const QString& shipped, const QString& dir)
{
    const QDir from(shipped);
    const QDir to(dir);
    for (const QString& sub : {QStringLiteral("icons"), QStringLiteral("mer_data"),
                               QStringLiteral("moodtrack"), QStringLiteral("scripts")}) {
        if (!to.mkpath(QStringLiteral("resources/") + sub))
            return false;
        for (const QString& name : QDir(from.filePath(sub)).entryList(QDir::Files)) {
            const QString rel = sub + QLatin1Char('/') + name;
            // QFile::copy does not overwrite, so a folder already prepared makes this fail.
            if (!QFile::copy(from.filePath(rel), to.filePath(QStringLiteral("resources/") + rel)))
                return false;
        }
    }
    return to.mkpath(QStringLiteral("resources/mer_data/song_data_cache")) &&
           to.mkpath(QStringLiteral("resources/logs"));
}

} // namespace TestFiles
