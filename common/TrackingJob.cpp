#include "TrackingJob.h"

#include <QStringList>

bool TrackingJob::parse(const QString& desc, TrackingJob& job)
{
    const QStringList parts = desc.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 3)
        return false;
    job.path = parts[0];
    // toDouble and toInt ignore the locale and give 0 for anything but a number.
    job.duration = parts[1].toDouble();
    job.id = parts[2].toInt();
    return true;
}

QString TrackingJob::format(const QString& path, double duration, int id)
{
    return path + QLatin1Char('|') + QString::number(duration, 'g', 6) + QLatin1Char('|') +
           QString::number(id);
}
