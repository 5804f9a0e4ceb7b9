#pragma once

#include "MusicInfo.h"

// A view that shows the song being played.
class MusicInfoDisplayer
{
public:
    // mi has just started playing.
    virtual void display(MusicInfo* /*mi*/) {}

protected:
    // Views are not owned through this interface, so never deleted through it.
    ~MusicInfoDisplayer() = default;
};
