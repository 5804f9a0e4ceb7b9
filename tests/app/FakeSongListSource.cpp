/*
 * Keeps songs in memory and logs requests as text in `calls`. Only some requests also change what
 * the getters return: play(mi), tooglePlayPause() and setMusicFolders(). Records from addSong()
 * belong to `library`, so their pointers end with removeSongs() or the destructor.
 */
#include "FakeSongListSource.h"

#include "MusicInfoDisplayer.h"

FakeSongListSource::~FakeSongListSource()
{
    // Emitted before the records are deleted, because a listener may answer by calling play() with
    // one of them.
    if (playsWhileDeleted)
        emit musicFinished();
    qDeleteAll(library);
}

MusicInfo* FakeSongListSource::addSong(const QString& title, const QString& artist, double arousal,
                                       double valence, int id)
{
    // The title is filled in last, so a percent sign in it is not taken for a placeholder. The
    // first song "Blue" becomes "/music/0 Blue.mp3".
    const QString file = QStringLiteral("/music/%1 %2.mp3").arg(library.size()).arg(title);
    auto* mi = new MusicInfo(id, artist, title, QStringLiteral("album"), QStringLiteral("2001"),
                             QStringLiteral("genre"), file, 180.0, arousal, valence);
    mi->setPredictedArousal(arousal);
    mi->setPredictedValence(valence);
    library.append(mi);
    return mi;
}

void FakeSongListSource::removeSongs(const MusicInfoList& songs)
{
    // Listeners can still read the records and find them in the library at this point.
    emit songsAboutToBeRemoved(songs);
    for (MusicInfo* mi : songs) {
        library.removeAll(mi);
        if (current == mi)
            current = nullptr;
        delete mi;
    }
    emit songListUpdated();
}

void FakeSongListSource::addMusicDisplayer(MusicInfoDisplayer* displayer)
{
    displayers.append(displayer);
}

void FakeSongListSource::setMusicFolders(const QStringList& newFolders)
{
    calls << QStringLiteral("setMusicFolders ") + newFolders.join(QLatin1Char(','));
    folders = newFolders;
}

void FakeSongListSource::addMusicLibraryFolders(const QStringList& added)
{
    calls << QStringLiteral("addMusicLibraryFolders ") + added.join(QLatin1Char(','));
}

void FakeSongListSource::removeMusicLibraryFolder(const QString& folder)
{
    calls << QStringLiteral("removeMusicLibraryFolder ") + folder;
}

void FakeSongListSource::play(MusicInfo* mi)
{
    if (playsWhileDeleted && mi)
        playsWhileDeleted->append(mi->title());
    calls << QStringLiteral("play ") + (mi ? mi->title() : QStringLiteral("null"));
    // A null or foreign song is logged but changes nothing.
    if (!mi || !library.contains(mi))
        return;
    current = mi;
    playing = true;
    // Told last, so a displayer that asks the source already sees the new song as playing.
    for (MusicInfoDisplayer* displayer : displayers)
        displayer->display(mi);
}

void FakeSongListSource::play()
{
    // Only logged: isPlaying() does not follow play(), pause() or stop().
    calls << QStringLiteral("play");
}

void FakeSongListSource::pause()
{
    calls << QStringLiteral("pause");
}

void FakeSongListSource::stop()
{
    calls << QStringLiteral("stop");
}

void FakeSongListSource::seek(qreal percent)
{
    // Six significant digits at most, so a third is logged as "seek 0.333333".
    calls << QStringLiteral("seek %1").arg(percent);
}

void FakeSongListSource::setVolume(qreal v)
{
    calls << QStringLiteral("setVolume %1").arg(v);
}

void FakeSongListSource::tooglePlayPause()
{
    calls << QStringLiteral("tooglePlayPause");
    if (current)
        playing = !playing;
}

void FakeSongListSource::persist(MusicInfo* mi)
{
    calls << QStringLiteral("persist ") + mi->title();
}

void FakeSongListSource::deleteAllSongs()
{
    calls << QStringLiteral("deleteAllSongs");
}

bool FakeSongListSource::reTrainModels()
{
    calls << QStringLiteral("reTrainModels");
    return true;
}
