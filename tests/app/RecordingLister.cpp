/*
 * Appends each list and its flag to two parallel lists, so one index fits both.
 */
#include "RecordingLister.h"

void RecordingLister::setMusicList(MusicInfoList list, bool doSort)
{
    lists.append(list);
    sorts.append(doSort);
    // Called last, so a callback reading shown() gets the new list.
    if (onUpdate)
        onUpdate();
}

QStringList RecordingLister::shown() const
{
    return lists.isEmpty() ? QStringList() : titles(lists.last());
}

QStringList RecordingLister::titles(const MusicInfoList& list)
{
    QStringList names;
    for (const MusicInfo* mi : list)
        names << mi->title();
    return names;
}
