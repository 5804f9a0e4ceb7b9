/*
 * Neutral defaults for the storage interface: writes are dropped, look-ups find nothing and
 * yes-or-no questions answer false.
 */
#include "DAOMusicInfo.h"

DAOMusicInfo::~DAOMusicInfo() = default;

// Null is the regular answer for an unknown id, so callers need no special case.
MusicInfo* DAOMusicInfo::getSong(qint64)
{
    return nullptr;
}

MusicInfoList DAOMusicInfo::getAllSongs()
{
    return MusicInfoList();
}

void DAOMusicInfo::addSong(MusicInfo*) {}

bool DAOMusicInfo::hasSong(const QString&)
{
    return false;
}

void DAOMusicInfo::updateSong(MusicInfo*) {}

bool DAOMusicInfo::isNewDatabase()
{
    return false;
}

void DAOMusicInfo::deleteAllSongs() {}

void DAOMusicInfo::deleteSong(quint64) {}

bool DAOMusicInfo::keepTempos()
{
    return false;
}

QHash<int, double> DAOMusicInfo::getTempos()
{
    return {};
}

// False even for an empty list.
bool DAOMusicInfo::storeTempos(const QList<TempoTable::Row>&)
{
    return false;
}
