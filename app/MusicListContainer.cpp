/*
 * Keeps three song lists: the library the source delivers, a base that is either that library or a
 * playlist, and the shown list left after the search text. Calls from the interface and signals
 * from the source change them under listMutex, and the views then get a copy of the shown list.
 * Next and previous pick from the shown list, with an iterator view deciding the order when one is
 * set. Playback, folders, storage and retraining are passed on to the source. The lists hold plain
 * pointers to songs the source deletes, so a removal has to reach them first.
 */
#include "MusicListContainer.h"

#include "AppSettings.h"
#include "MusicInfoIterator.h"
#include "ProximityPlaylist.h"
#include "SongListSource.h"
#include "SongSearch.h"
#include "UpdatableMusicLister.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

// Songs whose tags are not read yet carry this title and stay out of every view.
bool isPlaceholder(const MusicInfo* song)
{
    return song->title() == QLatin1String("ND");
}

} // namespace

MusicListContainer::MusicListContainer(std::unique_ptr<SongListSource> source, QObject* parent)
    : QObject(parent), dataSource(std::move(source)), m_playlistN(AppSettings::defaultPlaylistN),
      m_playlistThreshold(AppSettings::defaultPlaylistThreshold)
{
    // Connected before the first fetch, so that a change signalled from here on still reaches
    // updateMusicList.
    connectSource();
    allSongs = fetchLibrary();
    baseList = allSongs;
    shownList = allSongs;
}

MusicListContainer::~MusicListContainer()
{
    // The source may still signal while it is deleted, after the lists are gone.
    dataSource->disconnect(this);
}

void MusicListContainer::connectSource()
{
    SongListSource* source = dataSource.get();
    connect(source, &SongListSource::newMusicsAvailable, this,
            &MusicListContainer::updateMusicList);
    // A song that ends takes the same path as a press on "next", so shuffle and the iterator apply
    // to it too.
    connect(source, &SongListSource::musicFinished, this, &MusicListContainer::foward);
    connect(source, &SongListSource::musicTick, this, &MusicListContainer::dsMusicTick);
    connect(source, &SongListSource::playbackChanged, this, &MusicListContainer::playbackChanged);
    connect(source, &SongListSource::nNewSongs, this, &MusicListContainer::nNewSongs);
    connect(source, &SongListSource::isWorking, this, &MusicListContainer::isWorking);
    connect(source, &SongListSource::statusMessage, this, &MusicListContainer::statusMessage);
    connect(source, &SongListSource::warning, this, &MusicListContainer::warning);
    connect(source, &SongListSource::importFinished, this, &MusicListContainer::importFinished);
    connect(source, &SongListSource::songListUpdated, this, &MusicListContainer::dsUpdatedSongList);
    // Direct, so the records leave the lists before the source deletes them.
    connect(source, &SongListSource::songsAboutToBeRemoved, this, &MusicListContainer::forgetSongs,
            Qt::DirectConnection);
}

MusicInfoList MusicListContainer::fetchLibrary() const
{
    MusicInfoList library = dataSource->getMusicList();
    library.erase(std::remove_if(library.begin(), library.end(), isPlaceholder), library.end());
    return library;
}

void MusicListContainer::addMusicLister(UpdatableMusicLister* lister)
{
    QMutexLocker lock(&listMutex);
    if (lister)
        listers.append(lister);
}

void MusicListContainer::addMusicDisplayer(MusicInfoDisplayer* displayer)
{
    QMutexLocker lock(&listMutex);
    if (displayer)
        dataSource->addMusicDisplayer(displayer);
}

void MusicListContainer::setMusicIterator(MusicInfoIterator* iterator)
{
    QMutexLocker lock(&listMutex);
    musicIterator = iterator;
}

MusicInfoList MusicListContainer::getMusicList() const
{
    QMutexLocker lock(&listMutex);
    return allSongs;
}

int MusicListContainer::playlistN() const
{
    return m_playlistN;
}

void MusicListContainer::setPlaylistN(int n)
{
    // Takes effect with the next playlist around a point; one already on show is not rebuilt.
    m_playlistN = n;
}

double MusicListContainer::playlistThreshold() const
{
    return m_playlistThreshold;
}

void MusicListContainer::setPlaylistThreshold(double threshold)
{
    m_playlistThreshold = threshold;
}

void MusicListContainer::setMusicFolders(const QStringList& folders)
{
    dataSource->setMusicFolders(folders);
}

void MusicListContainer::setMoreFormats(bool on)
{
    dataSource->setMoreFormats(on);
}

QStringList MusicListContainer::getMusicFolders() const
{
    return dataSource->getMusicFolders();
}

void MusicListContainer::addMusicLibraryFolders(const QStringList& folders)
{
    dataSource->addMusicLibraryFolders(folders);
}

void MusicListContainer::removeMusicLibraryFolders(const QStringList& folders)
{
    for (const QString& folder : folders)
        dataSource->removeMusicLibraryFolder(folder);
}

QString MusicListContainer::startupNotice() const
{
    return dataSource->startupNotice();
}

QList<int> MusicListContainer::getQuadrantCounts() const
{
    return dataSource->getQuadrantCounts();
}

int MusicListContainer::songCount() const
{
    return dataSource->songCount();
}

int MusicListContainer::blacklistedCount() const
{
    return dataSource->blacklistedCount();
}

MusicInfo* MusicListContainer::currentSong() const
{
    return dataSource->currentSong();
}

bool MusicListContainer::isPlaying() const
{
    return dataSource->isPlaying();
}

bool MusicListContainer::isStopped() const
{
    return dataSource->currentSong() == nullptr;
}

bool MusicListContainer::isShuffleOn() const
{
    QMutexLocker lock(&listMutex);
    return shuffle;
}

bool MusicListContainer::hasStopped() const
{
    return dataSource->hasStopped();
}

qreal MusicListContainer::playPosition() const
{
    return dataSource->playPosition();
}

int MusicListContainer::shownCount() const
{
    QMutexLocker lock(&listMutex);
    return shownList.size();
}

void MusicListContainer::notifyMusicListers(bool doSort)
{
    // Most callers hold this lock already and the views are told under it, so listMutex has to be
    // recursive: a view that calls back on the same thread would otherwise block itself.
    QMutexLocker lock(&listMutex);
    // Copies: a view may change the lists or register while it is told.
    const MusicInfoList shown = shownList;
    const QList<UpdatableMusicLister*> views = listers;
    for (UpdatableMusicLister* view : views)
        view->setMusicList(shown, doSort);
    emit shownListChanged();
}

void MusicListContainer::notifyMusicListers()
{
    notifyMusicListers(true);
}

void MusicListContainer::updateMusicList()
{
    QMutexLocker lock(&listMutex);
    allSongs = fetchLibrary();
    // A search is applied to the new library; a playlist stays as it was, and
    // songs added meanwhile appear once the filters are cleared.
    if (firstUpdate || baseIsLibrary) {
        // While firstUpdate is set the library becomes the base whatever is on show; afterwards
        // this happens only if the base is the library already.
        firstUpdate = false;
        useLibraryAsBase();
        applySearch(filterText);
    }
    notifyMusicListers(true);
}

void MusicListContainer::useLibraryAsBase()
{
    // The flag goes with the list: it is what lets updateMusicList replace the base when the
    // library changes.
    baseList = allSongs;
    baseIsLibrary = true;
}

void MusicListContainer::updateFilder(QString text)
{
    QMutexLocker lock(&listMutex);
    // The lists are filtered even when the text has an error. After a bad term, the first text
    // without an error sends one empty message to clear the note, and further good texts send
    // none.
    const QString error = applySearch(text);
    // The note of a term that was not one goes once the text reads again.
    if (!error.isEmpty() || searchErrorShown)
        emit statusMessage(error);
    searchErrorShown = !error.isEmpty();
    notifyMusicListers(true);
}

void MusicListContainer::setTempoShown(bool shown)
{
    QMutexLocker lock(&listMutex);
    // The source is told even when the flag here is unchanged; the return below only saves a
    // needless search.
    dataSource->setTempoShown(shown);
    if (shown == tempoTerms)
        return;
    tempoTerms = shown;
    // The same text read anew: its bpm words change meaning.
    applySearch(filterText, true);
    notifyMusicListers(true);
}

void MusicListContainer::setMoodTagsWritten(bool written)
{
    dataSource->setMoodTagsWritten(written);
}

// Rebuilds shownList from the cheapest list that is still correct; the caller holds listMutex.
// Text that extends the last one narrows what is shown, while other text starts again from
// baseList, since songs dropped earlier may match now. Callers that pass filterText again after
// changing the base count on SongSearch::extends being false for equal texts; otherwise the old
// shownList would be narrowed instead.
QString MusicListContainer::applySearch(const QString& text, bool fromBase)
{
    const SongSearch search(text, tempoTerms);
    if (search.isLibraryWide()) {
        // A library-wide search ends a playlist for good: later texts are matched against the
        // library, not the playlist it replaced.
        useLibraryAsBase();
        shownList = search.filter(baseList);
    } else if (!fromBase && !search.hasTempoTerms() && SongSearch::extends(text, filterText)) {
        // (A tempo term typed on may take songs in: bpm<9, then bpm<90.)
        // Typing on can only take songs away.
        shownList = search.filter(shownList);
    } else {
        shownList = search.filter(baseList);
    }
    // Assigned last, because the test above compares the new text with the one shownList was built
    // from.
    filterText = text;
    return search.error();
}

void MusicListContainer::forgetSongs(MusicInfoList songs)
{
    QMutexLocker lock(&listMutex);
    // All three lists are purged: a pointer left in baseList would come back with a later search,
    // after its song was deleted. The set makes each check a hash lookup instead of a scan of the
    // removed songs.
    const QSet<MusicInfo*> gone(songs.begin(), songs.end());
    const auto isGone = [&gone](MusicInfo* mi) { return gone.contains(mi); };
    for (MusicInfoList* list : {&allSongs, &baseList, &shownList})
        list->erase(std::remove_if(list->begin(), list->end(), isGone), list->end());
    // The views are refilled before this returns, as they were handed the same pointers.
    notifyMusicListers(true);
}

void MusicListContainer::clearAllFilters()
{
    QMutexLocker lock(&listMutex);
    useLibraryAsBase();
    shownList = baseList;
    emit allFiltersCleared();
    notifyMusicListers(true);
}

void MusicListContainer::filterByProximityToPoint(qreal ar, qreal va)
{
    QMutexLocker lock(&listMutex);
    // Chosen from the whole library, not from what is shown, so a second playlist does not depend
    // on the first. The search text then narrows it in showPlaylist.
    showPlaylist(
        ProximityPlaylist::aroundPoint(allSongs, ar, va, m_playlistThreshold, m_playlistN));
    notifyMusicListers(true);
}

void MusicListContainer::filterByProximityToPointList(QList<QPointF> list)
{
    QMutexLocker lock(&listMutex);
    showPlaylist(ProximityPlaylist::alongPath(allSongs, list, m_playlistThreshold));
    // The views keep the order of the path.
    notifyMusicListers(false);
}

void MusicListContainer::showPlaylist(const MusicInfoList& playlist)
{
    baseList = playlist;
    // Cleared before the search runs, because a library-wide text sets it again. While it is
    // false, library updates leave the playlist in place.
    baseIsLibrary = false;
    // The same text again: rebuilt from the new base (or the library, for "*").
    applySearch(filterText);
}

void MusicListContainer::persist(MusicInfo* mi)
{
    if (!mi)
        return;
    QMutexLocker lock(&listMutex);
    dataSource->persist(mi);
    notifyMusicListers(true);
}

void MusicListContainer::deleteAllSongs()
{
    dataSource->deleteAllSongs();
}

bool MusicListContainer::reTrainModels()
{
    return dataSource->reTrainModels();
}

RetrainOutcome MusicListContainer::guardedReTrainModels()
{
    return dataSource->guardedReTrainModels();
}

bool MusicListContainer::undoRetrain()
{
    return dataSource->undoRetrain();
}

bool MusicListContainer::canUndoRetrain() const
{
    return dataSource->canUndoRetrain();
}

void MusicListContainer::shutdown()
{
    dataSource->stopWork();
}

// Returns whether the song was put back, so that the caller can skip refilling the views. With
// arousal 0.3 against a predicted 0.1, but valence 0.2 equal to its prediction, nothing changes.
bool MusicListContainer::resetIfMoved(MusicInfo* mi)
{
    // Both values must differ; a song moved along one axis only keeps its place.
    if (mi->arousal() == mi->predictedArousal() || mi->valence() == mi->predictedValence())
        return false;
    mi->setArousal(mi->predictedArousal());
    mi->setValence(mi->predictedValence());
    // Goes straight to the source: persist() of this class would refill the views for each song.
    dataSource->persist(mi);
    return true;
}

void MusicListContainer::resetClassificationOf(MusicInfo* mi)
{
    QMutexLocker lock(&listMutex);
    if (mi && resetIfMoved(mi))
        notifyMusicListers(true);
}

void MusicListContainer::resetClassifications()
{
    // The views are refilled once, not once per song put back.
    QMutexLocker lock(&listMutex);
    // A copy, so the loop stays valid if saving a song leads to a change of allSongs.
    const MusicInfoList library = allSongs;
    for (MusicInfo* mi : library)
        resetIfMoved(mi);
    notifyMusicListers(true);
}

void MusicListContainer::play(MusicInfo* mi)
{
    QMutexLocker lock(&listMutex);
    dataSource->play(mi);
}

void MusicListContainer::play()
{
    QMutexLocker lock(&listMutex);
    dataSource->play();
}

void MusicListContainer::pause()
{
    QMutexLocker lock(&listMutex);
    dataSource->pause();
}

void MusicListContainer::stop()
{
    QMutexLocker lock(&listMutex);
    dataSource->stop();
}

void MusicListContainer::seek(qreal percent)
{
    {
        // The lock ends with this block, so slots connected directly to seeked run without this
        // call holding it.
        QMutexLocker lock(&listMutex);
        dataSource->seek(percent);
    }
    emit seeked(percent);
}

void MusicListContainer::setVolume(qreal v)
{
    QMutexLocker lock(&listMutex);
    dataSource->setVolume(v);
}

void MusicListContainer::tooglePlayPause()
{
    QMutexLocker lock(&listMutex);
    // With a current song, or with nothing to show, the source handles the toggle itself.
    // Otherwise playback is stopped and there are songs, so the first one starts, in the
    // iterator's order if there is one.
    if (dataSource->isPlaying() || dataSource->currentSong() || shownList.isEmpty())
        dataSource->tooglePlayPause();
    else
        dataSource->play(musicIterator ? musicIterator->firstMusic() : shownList.first());
}

void MusicListContainer::foward()
{
    QMutexLocker lock(&listMutex);
    // The check guards nextSong, which takes a remainder by the list's size and reads from the
    // list; backward needs it for the same reason.
    if (!shownList.isEmpty())
        dataSource->play(nextSong());
}

void MusicListContainer::backward()
{
    QMutexLocker lock(&listMutex);
    if (!shownList.isEmpty())
        dataSource->play(previousSong());
}

void MusicListContainer::toogleShuffle()
{
    {
        QMutexLocker lock(&listMutex);
        shuffle = !shuffle;
    }
    emit playbackChanged();
}

// An index from 0 to size - 1. The shown list must not be empty, or this divides by zero.
int MusicListContainer::shuffledPosition() const
{
    // Unseeded rand(): the same shuffle sequence on every run.
    return std::rand() % shownList.size();
}

MusicInfo* MusicListContainer::nextSong() const
{
    // Under shuffle the remainder keeps the index in range: of 5 songs, position 4 gives 0. The
    // draw covers the whole list, so the current song can come up again.
    const int n = shownList.size();
    if (shuffle)
        return shownList.at((shuffledPosition() + 1) % n);
    // k is -1 when the current song is not on show, for example after a search hid it; playback
    // then restarts at the first song. Without an iterator and with 3 songs, k = 0 gives 1, and
    // both k = 2 and k = -1 give 0.
    const int k = shownList.indexOf(dataSource->currentSong());
    // The iterator's order may differ from the list's: it decides, once the song is on show.
    if (musicIterator)
        return k < 0 ? musicIterator->firstMusic() : musicIterator->nextMusic(shownList.at(k));
    return shownList.at(k < 0 || k == n - 1 ? 0 : k + 1);
}

MusicInfo* MusicListContainer::previousSong() const
{
    const int n = shownList.size();
    // Wraps past the first song, so every position is equally likely.
    if (shuffle)
        return shownList.at((shuffledPosition() + n - 1) % n);
    // Unlike nextSong, the list order does not wrap here: of 3 songs, k = 2 gives 1, but k = 0
    // gives 0 again, as does a song not on show.
    const int k = shownList.indexOf(dataSource->currentSong());
    if (musicIterator)
        return k < 0 ? musicIterator->firstMusic() : musicIterator->previousMusic(shownList.at(k));
    return shownList.at(k <= 0 ? 0 : k - 1);
}

void MusicListContainer::dsMusicTick(qreal newPos)
{
    emit musicTick(newPos);
}

void MusicListContainer::dsUpdatedSongList()
{
    // The lists are renewed before the signal, so a receiver that asks for the songs gets the new
    // ones.
    updateMusicList();
    emit songListUpdated();
}
