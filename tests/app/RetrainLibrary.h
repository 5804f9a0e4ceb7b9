#pragma once

#include <QString>

// Libraries for the retraining tests, built into a working directory that
// TestFiles::prepareWorkingDir made: generated MP3s (lame) in a music folder,
// their rows in "resources/mood.db" with the values the factory models give
// them, and their feature caches, as an import leaves them. Song i (titled
// "Song i") mixes a tone with noise; its noise share runs evenly from 0 to 1.
namespace RetrainLibrary {

// `count` songs. With `twins`, songs 2k and 2k + 1 are the same audio.
bool build(const QString& workDir, const QString& musicDir, int count, bool twins);
// Copies a built working directory's "resources/" (the music stays shared).
bool copy(const QString& fromWorkDir, const QString& toWorkDir);
// The noise share of song i of `count`.
double noiseShare(int i, int count, bool twins);

} // namespace RetrainLibrary
