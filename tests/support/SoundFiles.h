#pragma once

#include <QString>

#include <vector>

// Test songs in the formats beside MP3, written by libsndfile and tagged by
// TagLib, as other programs write users' files.
namespace SoundFiles {

enum class Format
{
    Flac,
    OggVorbis,
    Opus,
    Wav
};

struct Tags
{
    QString title;
    QString artist;
    QString album;
    int year = 0;
    QString genre;
};

// `channels` copies of the mono signal (in [-1, 1]) at `rate`, 16-bit where
// the format has a bit depth. Opus takes 8, 12, 16, 24 or 48 kHz only.
bool write(const QString& path, Format format, const std::vector<float>& mono, int rate,
           int channels = 2);
// The 16-bit samples of `from` written unchanged into `to` in `format`: a
// lossless copy, for comparing a decoder with another.
bool copyAs(const QString& from, const QString& to, Format format);
// Writes the tags TagLib keeps for the file's type (empty ones left out).
bool tag(const QString& path, const Tags& tags);

} // namespace SoundFiles
