#pragma once

#include <QString>

// The jobs the cross-process tests hand around: job strings as the application
// builds them, with non-ASCII paths, one folder per prefix so a buffer line
// tells which series it belongs to.
inline QString workerJob(const QString& prefix, int i)
{
    return QStringLiteral("/music/%1/Canción de cuna %2 雨の歌.mp3|%3|%2")
        .arg(prefix)
        .arg(i)
        .arg(QString::number(60.0 + i * 1.25, 'g', 6));
}

inline QString workerJobPrefix(const QString& job)
{
    return job.section(QLatin1Char('/'), 2, 2);
}
