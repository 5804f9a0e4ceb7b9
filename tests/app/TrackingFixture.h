#pragma once

#include <QList>
#include <QString>

// What the tracking client's tests need around a real Curvewright beside
// TrackingMusic: job strings and a view of the child processes.
namespace TrackingFixture {

// The job string the application sends for a song.
QString job(const QString& path, double seconds, int id);

// This process's children named Curvewright, zombies included.
QList<qint64> curvewrightChildren();
// True once the process has ended and been reaped.
bool isGone(qint64 pid);

} // namespace TrackingFixture
