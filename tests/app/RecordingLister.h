#pragma once

#include "UpdatableMusicLister.h"

#include <QList>
#include <QStringList>

#include <functional>

// A list view that keeps every list it is given, with its doSort flag.
class RecordingLister : public UpdatableMusicLister
{
public:
    void setMusicList(MusicInfoList list, bool doSort) override;
    void setMusicList(MusicInfoList list) override { setMusicList(list, true); }

    // The titles of the last list given; empty before the first.
    QStringList shown() const;
    int updates() const { return lists.size(); }

    // The titles of a list, in its order.
    static QStringList titles(const MusicInfoList& list);

    QList<MusicInfoList> lists;
    QList<bool> sorts;
    // Runs inside every setMusicList, as a view that calls back would.
    std::function<void()> onUpdate;
};
