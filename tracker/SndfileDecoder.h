#pragma once

#include "SongDecoder.h"

// Decodes FLAC, Ogg Vorbis, Opus and WAV files with libsndfile, keeping the
// first (left) channel. Problems go to the log: a file that cannot be opened
// gives no frames, a read error ends the song where it happened.
class SndfileDecoder : public SongDecoder
{
public:
    // More channels than any real file has; a header that says more is broken.
    static constexpr int kMaxChannels = 64;

    // The frames the file's header states, -1 when it cannot be opened.
    static long long frameCount(const char* path);

    // The whole first channel in memory. Empty when the file cannot be opened.
    DecodedAudio decode(const char* path) const;

    long long decode(const char* path, const FirstChannelSink& sink) const override;
};
