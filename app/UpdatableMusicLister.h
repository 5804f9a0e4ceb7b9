#pragma once

#include "MusicInfo.h"

// A view that shows the song list. The list's records stay with the data
// source; a view may keep the pointers until the next call.
class UpdatableMusicLister
{
public:
    // The list to show; with doSort false the view keeps the list's order.
    virtual void setMusicList(MusicInfoList /*list*/, bool /*doSort*/) {}
    virtual void setMusicList(MusicInfoList /*list*/) {}

protected:
    // Views are not owned through this interface, so never deleted through it.
    ~UpdatableMusicLister() = default;
};
