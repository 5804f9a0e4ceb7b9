#pragma once

#include "MusicInfo.h"

// A view that decides the order of "next" and "previous": the song list asks
// it whenever the song being played is on show.
class MusicInfoIterator
{
public:
    // The first song in the view's order, or null when it shows none.
    virtual MusicInfo* firstMusic() { return nullptr; }
    // The song after mi; the view wraps past its last song as it sees fit.
    virtual MusicInfo* nextMusic(MusicInfo* mi) { return mi; }
    // The song before mi; at the view's first song, as it sees fit.
    virtual MusicInfo* previousMusic(MusicInfo* mi) { return mi; }

protected:
    // Views are not owned through this interface, so never deleted through it.
    ~MusicInfoIterator() = default;
};
