#pragma once

#include "FakeSongListSource.h"
#include "MusicListContainer.h"
#include "RecordingLister.h"

#include <memory>

// A song list on a fake data source, with one list view registered.
class SongListRig
{
public:
    SongListRig() : list(std::unique_ptr<SongListSource>(source)) { list.addMusicLister(&view); }

    MusicInfo* add(const QString& title, const QString& artist = QStringLiteral("artist"),
                   double arousal = 0.0, double valence = 0.0, int id = -1)
    {
        return source->addSong(title, artist, arousal, valence, id);
    }
    // The data source reports that the library was loaded or grew.
    void announce() { emit source->newMusicsAvailable(); }
    QStringList shown() const { return view.shown(); }

    FakeSongListSource* source = new FakeSongListSource;
    RecordingLister view;
    MusicListContainer list;
};
