#pragma once

#include <QString>

// One tracking job as it travels over "tirpipe" and sits in the task buffer:
// the song's path, its duration in seconds and its database id, joined by "|".
struct TrackingJob
{
    QString path;
    double duration = 0.0;
    int id = 0;

    // False unless `desc` has exactly three fields (so "EXIT", and a path that
    // holds a "|", are no jobs). Numbers that do not parse read as 0.
    static bool parse(const QString& desc, TrackingJob& job);
    static QString format(const QString& path, double duration, int id);
};
