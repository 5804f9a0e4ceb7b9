#pragma once

#include "SongDecoder.h"

// Decodes MP3 files with libmpg123, keeping the first (left) channel.
// Paths are file-system bytes: pass QFile::encodeName(path). Problems are
// reported on standard error; the caller gets fewer frames, or none.
class Mp3Decoder : public SongDecoder
{
public:
    // mpg123_length of the stream plus 12000; -1 after a libmpg123 error,
    // -2 when the stream does not decode to signed 16-bit samples.
    static int sampleCount(const char* path);

    // The whole first channel in memory. Empty when the file cannot be opened.
    DecodedAudio decode(const char* path) const;

    // Streams the first channel to `sink` without holding the song; returns
    // the frame count, or -1 when the file cannot be opened.
    long long decode(const char* path, const FirstChannelSink& sink) const override;
};
