#pragma once

#include <QString>

#include <vector>

// Music and tracking models for the tests that run a real Curvewright.
namespace TrackingMusic {

// Calm (soft, slow, low) then lively (loud, fast noise bursts): the mood
// changes halfway.
std::vector<float> calmThenLively(double seconds, int rate = 44100);
// Tracking models in "resources/mer_data/" from a calm and a lively clip
// written into `scratchDir`: calm is low arousal and valence, lively high, so
// a song of both changes quadrant.
bool trainTrackingModels(const QString& scratchDir);
// A stereo MP3 of `seconds`: calm, then lively.
bool writeSong(const QString& mp3, double seconds);

} // namespace TrackingMusic
