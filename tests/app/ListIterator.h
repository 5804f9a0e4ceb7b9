#pragma once

#include "MusicInfoIterator.h"

#include <QStringList>

// A navigation view with an order of its own, which moves the way the song
// table does: next wraps from the last song to the first, previous stays on
// the first, and a song it does not hold is answered with itself. Every
// question is written to `calls`.
class ListIterator : public MusicInfoIterator
{
public:
    explicit ListIterator(const MusicInfoList& order) : order(order) {}

    MusicInfo* firstMusic() override;
    MusicInfo* nextMusic(MusicInfo* mi) override;
    MusicInfo* previousMusic(MusicInfo* mi) override;

    MusicInfoList order;
    QStringList calls;
};
