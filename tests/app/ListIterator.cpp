/*
 * Answers from `order`, finding songs by pointer and logging each question before the lookup.
 */
#include "ListIterator.h"

MusicInfo* ListIterator::firstMusic()
{
    calls << QStringLiteral("first");
    return order.isEmpty() ? nullptr : order.first();
}

MusicInfo* ListIterator::nextMusic(MusicInfo* mi)
{
    calls << QStringLiteral("next ") + mi->title();
    const int row = order.indexOf(mi);
    if (row < 0)
        return mi;
    // With three songs, row 2 gives 3 < 3, which is false, so index 0.
    return order.at(row + 1 < order.size() ? row + 1 : 0);
}

MusicInfo* ListIterator::previousMusic(MusicInfo* mi)
{
    calls << QStringLiteral("previous ") + mi->title();
    const int row = order.indexOf(mi);
    if (row < 0)
        return mi;
    return order.at(row > 0 ? row - 1 : 0);
}
