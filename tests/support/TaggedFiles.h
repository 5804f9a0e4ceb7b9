#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Audio files with tags as users' files carry them, made by the tests, and the
// parts of them a tag writer must leave as they were.
namespace TaggedFiles {

// The formats a fixture can be made in: "mp3", "flac", "ogg", "opus", "wav",
// "aiff", "m4a".
QStringList formats();

// A short tone in `format` at `path`, titled `title` by artist "Tagged
// Artist". The MP3 comes from lame with a front cover (APIC), a TXXX frame
// "OTHER_TAG" = "keep me", a comment, an ID3v1 tag, and an APE tag inserted
// before the ID3v1 tag; the M4A (AAC) from ffmpeg with title and artist
// atoms; the others from libsndfile with its own title and artist tags
// (Vorbis comments, a WAV's INFO chunk, an AIFF's NAME chunk). False on failure.
bool make(const QString& format, const QString& path, const QString& title);

// The bytes of the audio itself: an MP3's MPEG frames between its ID3v2 tag
// and its APE and ID3v1 tags, a FLAC file's frames after its metadata
// blocks, a WAV file's data chunk, an AIFF file's SSND chunk, an MP4
// file's mdat atom (which a writer may move, but not change). Empty when the layout is not found
// (or for Ogg, whose pages a writer may renumber: compare decodedSamples).
QByteArray audioBytes(const QString& format, const QString& path);
// Every sample libsndfile decodes from the file; empty when it cannot.
std::vector<float> decodedSamples(const QString& path);

} // namespace TaggedFiles
