#pragma once

#include <QList>
#include <QString>

// What the tracking client's tests need around a real Curvewright: songs,
// tracking models of their own and a view of the child processes.
namespace TrackingFixture {

// Tracking models in "resources/mer_data/" from a calm and a lively clip
// written into `scratchDir`: a song of both changes quadrant.
bool trainTrackingModels(const QString& scratchDir);
// An MP3 of `seconds`: calm, then lively.
bool writeSong(const QString& mp3, double seconds);
// The job string the application sends for a song.
QString job(const QString& path, double seconds, int id);

// This process's children named Curvewright, zombies included.
QList<qint64> curvewrightChildren();
// True once the process has ended and been reaped.
bool isGone(qint64 pid);

} // namespace TrackingFixture
