/*
 * Drives the song list with a fake source behind it and a recording view in front, and compares
 * what the view is shown, what the source is asked and which signals come out. SongListRig bundles
 * the three: a test adds records to the source, announces them so that the list takes them up,
 * acts on the list and then reads view and source. Table rows carry their step as an Action, so
 * one test body serves many filters or requests. Records are shared by pointer, which is why the
 * removal test compares addresses noted beforehand. Two tests build the list by hand, because
 * there the source must hold songs before the list exists.
 */
#include "MusicInfoDisplayer.h"
#include "SongListRig.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using Action = std::function<void(MusicListContainer&)>;

// Splits at the bar, so titles may contain blanks: "keep 1|keep 2" gives two titles. Empty parts
// are dropped, so an empty text gives an empty list and not one empty title.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Turns the pointers into plain numbers, which can still be compared once the records themselves
// are gone.
QList<quintptr> addresses(const MusicInfoList& songs)
{
    QList<quintptr> values;
    for (const MusicInfo* mi : songs)
        values << reinterpret_cast<quintptr>(mi);
    return values;
}

// Compares addresses and reads no record, so it may be called on a list that wrongly still holds a
// removed song.
bool holdsAny(const MusicInfoList& list, const QList<quintptr>& gone)
{
    for (quintptr value : addresses(list)) {
        if (gone.contains(value))
            return true;
    }
    return false;
}

// Adds nothing to its base: the test that uses it compares the addresses of two instances and
// needs no behaviour.
class NullDisplayer : public MusicInfoDisplayer
{
};

} // namespace

// addColumn and QFETCH need Action as a metatype. The macro has to stand outside the unnamed
// namespace and ahead of the first table that uses the type.
Q_DECLARE_METATYPE(Action)

// The song list's lists as the library changes, records leaving the library,
// resets, and what it passes on to and from the data source.
class TestSongList : public QObject
{
    Q_OBJECT

private slots:
    // The songs are in the source before the list is built and nothing is announced, so the list
    // has to fetch them itself. It leaves out the record titled "ND".
    void startsFromTheSourcesLibrary()
    {
        auto* source = new FakeSongListSource;
        source->addSong(QStringLiteral("Alpha"), QStringLiteral("x"), 0, 0);
        source->addSong(QStringLiteral("ND"), QStringLiteral("x"), 0, 0);
        source->addSong(QStringLiteral("Beta"), QStringLiteral("x"), 0, 0);
        // The unique_ptr hands the source over to the list, which deletes it; the raw pointer is
        // for the test's own access and must not be deleted here.
        MusicListContainer list{std::unique_ptr<SongListSource>(source)};
        RecordingLister view;
        list.addMusicLister(&view);
        QCOMPARE(RecordingLister::titles(list.getMusicList()), words("Alpha|Beta"));

        // "l" is in Alpha but not in Beta. Emptying the search afterwards must bring back the full
        // list, not keep the narrowed one.
        list.updateFilder(QStringLiteral("l"));
        QCOMPARE(view.shown(), words("Alpha"));
        list.updateFilder(QString());
        QCOMPARE(view.shown(), words("Alpha|Beta"));
    }

    void playlistSettingsStartAtTheirDefaults()
    {
        SongListRig rig;
        QCOMPARE(rig.list.playlistN(), 20);
        QCOMPARE(rig.list.playlistThreshold(), 0.35);
        rig.list.setPlaylistN(7);
        rig.list.setPlaylistThreshold(0.5);
        QCOMPARE(rig.list.playlistN(), 7);
        QCOMPARE(rig.list.playlistThreshold(), 0.5);
    }

    void placeholdersStayOutOfEveryView_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("library") << Action([](MusicListContainer&) {}) << words("Rock|Pop");
        // Each text extends the one before, so a list that narrows its last result and one that
        // starts afresh must both end with Rock alone.
        QTest::newRow("search typed on") << Action([](MusicListContainer& l) {
            for (const char* text : {"r", "ro", "roc"})
                l.updateFilder(QString::fromUtf8(text));
        }) << words("Rock");
        // Going from "ndx" to "nd" shortens the text, so the earlier, empty result cannot simply
        // be narrowed. The title "ND" matches the new text, and still nothing may appear.
        QTest::newRow("search rebuilt") << Action([](MusicListContainer& l) {
            l.updateFilder(QStringLiteral("ndx"));
            l.updateFilder(QStringLiteral("nd"));
        }) << QStringList();
        // A star is no literal text here: neither title contains one, yet both songs are shown.
        QTest::newRow("star") << Action([](MusicListContainer& l) {
            l.updateFilder(QStringLiteral("*"));
        }) << words("Rock|Pop");
        QTest::newRow("point") << Action([](MusicListContainer& l) {
            l.filterByProximityToPoint(0.5, 0.5);
        }) << words("Rock");
        // The path's two points lie at Rock and beside Pop, so both songs come up, in the order of
        // the points.
        QTest::newRow("path") << Action([](MusicListContainer& l) {
            l.filterByProximityToPointList({QPointF(0.5, 0.5), QPointF(-0.5, -0.5)});
        }) << words("Rock|Pop");
        QTest::newRow("cleared") << Action([](MusicListContainer& l) {
            l.filterByProximityToPoint(0.5, 0.5);
            l.clearAllFilters();
        }) << words("Rock|Pop");
    }

    // The source hands out "ND" records too, at the very places the views look.
    void placeholdersStayOutOfEveryView()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, expected);
        SongListRig rig;
        // The placeholders are made tempting: they carry "Rock band" as their second text and sit
        // exactly on the points the rows ask for, while Pop is 0.05 away from its point. A filter
        // that failed to skip them would show them.
        rig.add(QStringLiteral("ND"), QStringLiteral("Rock band"), 0.5, 0.5);
        rig.add(QStringLiteral("Rock"), QStringLiteral("x"), 0.5, 0.5);
        rig.add(QStringLiteral("ND"), QStringLiteral("Rock band"), -0.5, -0.5);
        rig.add(QStringLiteral("Pop"), QStringLiteral("x"), -0.5, -0.45);
        rig.announce();
        action(rig.list);
        QCOMPARE(rig.shown(), expected);
        // The library list is not narrowed by the filter of the row, and it holds no placeholder
        // either.
        QCOMPARE(RecordingLister::titles(rig.list.getMusicList()), words("Rock|Pop"));
        // Shuffle picks positions at random, so twenty steps give a placeholder left in the
        // navigated list a good chance to be played. Where the row shows nothing, no song is
        // played at all.
        rig.list.toogleShuffle();
        for (int i = 0; i < 20; ++i)
            rig.list.foward();
        QVERIFY(!rig.source->calls.contains(QStringLiteral("play ND")));
    }

    void libraryChangesReachUnfilteredViews()
    {
        SongListRig rig;
        rig.add(QStringLiteral("one"));
        rig.announce();
        QCOMPARE(rig.shown(), words("one"));
        rig.add(QStringLiteral("two"));
        rig.announce();
        QCOMPARE(rig.shown(), words("one|two"));
        // One entry per announcement: a library change tells the view once and passes true.
        QCOMPARE(rig.view.sorts, (QList<bool>{true, true}));
    }

    void songsAddedDuringAPlaylistAppearAfterClearing_data()
    {
        QTest::addColumn<Action>("playlist");
        QTest::newRow("point") << Action(
            [](MusicListContainer& l) { l.filterByProximityToPoint(0.0, 0.0); });
        QTest::newRow("path") << Action(
            [](MusicListContainer& l) { l.filterByProximityToPointList({QPointF(0.0, 0.0)}); });
    }

    // A playlist is a snapshot of the library. "new" lies 0.01 from the point and would belong to
    // it, but it joins the library list alone until the filters are cleared.
    void songsAddedDuringAPlaylistAppearAfterClearing()
    {
        QFETCH(Action, playlist);
        SongListRig rig;
        rig.add(QStringLiteral("near"), QStringLiteral("x"), 0.0, 0.0);
        rig.add(QStringLiteral("far"), QStringLiteral("x"), 0.9, 0.9);
        rig.announce();
        playlist(rig.list);
        QCOMPARE(rig.shown(), words("near"));

        rig.add(QStringLiteral("new"), QStringLiteral("x"), 0.0, 0.01);
        rig.announce();
        QCOMPARE(rig.shown(), words("near"));
        QCOMPARE(RecordingLister::titles(rig.list.getMusicList()), words("near|far|new"));
        // Both "near" and "new" contain an n, so showing just "near" proves that the search runs
        // over the playlist and not over the library.
        rig.list.updateFilder(QStringLiteral("n"));
        QCOMPARE(rig.shown(), words("near"));
        // The search is emptied first, so that the clearing below has just the playlist to undo.
        rig.list.updateFilder(QString());

        // The spy is made right before the call, so its count of 1 belongs to this clearing and
        // not to earlier steps.
        QSignalSpy cleared(&rig.list, &MusicListContainer::allFiltersCleared);
        rig.list.clearAllFilters();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(rig.shown(), words("near|far|new"));
    }

    // A search stays on the library: added songs join it and remain once it is deleted.
    void songsAddedDuringASearchJoinIt()
    {
        SongListRig rig;
        rig.add(QStringLiteral("Rock one"));
        rig.add(QStringLiteral("Jazz one"));
        rig.announce();
        // The search ignores case: "rock" finds "Rock one". The second announcement must apply the
        // same search to the songs added meanwhile, so "Rock two" joins and "Jazz two" waits in
        // the library.
        rig.list.updateFilder(QStringLiteral("rock"));
        rig.add(QStringLiteral("Rock two"));
        rig.add(QStringLiteral("Jazz two"));
        rig.announce();
        QCOMPARE(rig.shown(), words("Rock one|Rock two"));
        rig.list.updateFilder(QString());
        QCOMPARE(rig.shown(), words("Rock one|Jazz one|Rock two|Jazz two"));
        // With the search gone the list must follow the library again, or this song would be
        // missing from the view.
        rig.add(QStringLiteral("Jazz three"));
        rig.announce();
        QCOMPARE(rig.shown(), words("Rock one|Jazz one|Rock two|Jazz two|Jazz three"));
    }

    // The first newMusicsAvailable shows the whole library even over a playlist; later ones leave
    // a playlist alone. The list therefore has to remember whether a load has been announced yet.
    void firstLoadReachesTheViewsWhateverTheFilter()
    {
        auto* source = new FakeSongListSource;
        source->addSong(QStringLiteral("early"), QStringLiteral("x"), 0.0, 0.0);
        MusicListContainer list{std::unique_ptr<SongListSource>(source)};
        RecordingLister view;
        list.addMusicLister(&view);
        // "early" lies at the origin, about 1.27 from this point, so the playlist starts empty.
        list.filterByProximityToPoint(0.9, 0.9);
        QCOMPARE(view.shown(), QStringList());

        source->addSong(QStringLiteral("loaded"), QStringLiteral("x"), 0.9, 0.9);
        emit source->newMusicsAvailable();
        // "early" is shown although it is far from the point: the first load has replaced the
        // playlist with the library.
        QCOMPARE(view.shown(), words("early|loaded"));
        source->addSong(QStringLiteral("later"), QStringLiteral("x"), 0.9, 0.9);
        list.filterByProximityToPoint(0.0, 0.0);
        // This is the second signal, so the playlist around the origin stays and neither song at
        // 0.9 comes in.
        emit source->newMusicsAvailable();
        QCOMPARE(view.shown(), words("early"));
    }

    void songListUpdatedRefreshesThenSignals()
    {
        SongListRig rig;
        rig.add(QStringLiteral("one"));
        QStringList seen;
        // The slot runs during the emit and copies what the view shows at that moment. Had the
        // list passed the signal on before refilling the view, seen would be empty, since "one"
        // was added but not announced.
        connect(&rig.list, &MusicListContainer::songListUpdated, this,
                [&] { seen = rig.view.shown(); });
        emit rig.source->songListUpdated();
        QCOMPARE(seen, words("one"));
    }

    // The connections are direct, so the spies can be read right after the emits. Every argument
    // is checked, because a relay that dropped or swapped one would still give the right count.
    void relaysTheSourcesSignals()
    {
        SongListRig rig;
        QSignalSpy ticks(&rig.list, &MusicListContainer::musicTick);
        QSignalSpy added(&rig.list, &MusicListContainer::nNewSongs);
        QSignalSpy working(&rig.list, &MusicListContainer::isWorking);
        emit rig.source->musicTick(12.5);
        emit rig.source->nNewSongs(3);
        emit rig.source->isWorking(true, 7);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(ticks.at(0).at(0).toReal(), 12.5);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toInt(), 3);
        QCOMPARE(working.count(), 1);
        QCOMPARE(working.at(0).at(0).toBool(), true);
        QCOMPARE(working.at(0).at(1).toInt(), 7);
    }

    // expected is what the view shows right after the removal, rebuilt what it shows once a search
    // has been set and emptied again. They differ for the search row alone: its base is the
    // library, while a playlist is itself the base.
    void removedSongsLeaveEveryList_data()
    {
        QTest::addColumn<Action>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("rebuilt");
        const QStringList library = words("keep 1|keep 2|keep 3");
        QTest::newRow("unfiltered") << Action([](MusicListContainer&) {}) << library << library;
        QTest::newRow("search") << Action([](MusicListContainer& l) {
            l.updateFilder(QStringLiteral("2"));
        }) << words("keep 2") << library;
        QTest::newRow("point playlist")
            << Action([](MusicListContainer& l) { l.filterByProximityToPoint(0.0, 0.0); })
            << words("keep 1|keep 2") << words("keep 1|keep 2");
        // add takes arousal before valence, and a point has valence as x. The points lie closest
        // to gone 2 (0.29), keep 2 (0.25), gone 1 (0.02) and keep 1 (0.0) in turn, so without the
        // gone songs the order is keep 2, keep 1, the reverse of the library's.
        QTest::newRow("path playlist") << Action([](MusicListContainer& l) {
            l.filterByProximityToPointList(
                {QPointF(0.3, 0.0), QPointF(0.25, 0.0), QPointF(0.02, 0.0), QPointF(0.0, 0.0)});
        }) << words("keep 2|keep 1") << words("keep 2|keep 1");
    }

    void removedSongsLeaveEveryList()
    {
        QFETCH(Action, filter);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, rebuilt);
        SongListRig rig;
        rig.add(QStringLiteral("keep 1"), QStringLiteral("x"), 0.0, 0.0);
        MusicInfo* gone1 = rig.add(QStringLiteral("gone 1"), QStringLiteral("x"), 0.0, 0.02);
        rig.add(QStringLiteral("keep 2"), QStringLiteral("x"), 0.0, 0.25);
        MusicInfo* gone2 = rig.add(QStringLiteral("gone 2"), QStringLiteral("x"), 0.0, 0.29);
        rig.add(QStringLiteral("keep 3"), QStringLiteral("x"), 0.9, 0.9);
        rig.announce();
        filter(rig.list);
        // Makes sure the row tests something: the view must hold a song that is about to go. The
        // search for "2" shows keep 2 and gone 2, which is 2 against 1 expected.
        QVERIFY(rig.shown().size() > expected.size());
        // A view that reads its songs whenever it is told, as the song table does.
        rig.view.onUpdate = [&rig] { RecordingLister::titles(rig.view.lists.last()); };

        // The addresses have to be noted before the removal; afterwards gone1 and gone2 must not
        // be followed any more.
        const QList<quintptr> gone = addresses({gone1, gone2});
        rig.source->removeSongs({gone1, gone2});
        QVERIFY(!holdsAny(rig.view.lists.last(), gone));
        QVERIFY(!holdsAny(rig.list.getMusicList(), gone));
        QCOMPARE(rig.shown(), expected);

        // Rebuilt from the base list.
        rig.list.updateFilder(QStringLiteral("x"));
        rig.list.updateFilder(QString());
        QCOMPARE(rig.shown(), rebuilt);
        // Walks the remaining songs, wrapping round, so that navigation too would come across a
        // removed record. Nothing is compared; the steps just have to run through.
        for (int i = 0; i < 4; ++i)
            rig.list.foward();
        rig.list.clearAllFilters();
        QCOMPARE(rig.shown(), words("keep 1|keep 2|keep 3"));
    }

    // calls is the complete log of the source, so a row fails on an extra request as well as on a
    // missing or altered one.
    void forwardedRequests_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("play") << Action([](MusicListContainer& l) { l.play(); }) << words("play");
        QTest::newRow("pause") << Action([](MusicListContainer& l) { l.pause(); })
                               << words("pause");
        QTest::newRow("stop") << Action([](MusicListContainer& l) { l.stop(); }) << words("stop");
        QTest::newRow("seek") << Action([](MusicListContainer& l) { l.seek(0.5); })
                              << words("seek 0.5");
        QTest::newRow("volume") << Action([](MusicListContainer& l) { l.setVolume(0.25); })
                                << words("setVolume 0.25");
        QTest::newRow("play a song")
            << Action([](MusicListContainer& l) { l.play(l.getMusicList().at(1)); })
            << words("play two");
        QTest::newRow("play null")
            << Action([](MusicListContainer& l) { l.play(nullptr); }) << words("play null");
        QTest::newRow("delete all")
            << Action([](MusicListContainer& l) { l.deleteAllSongs(); }) << words("deleteAllSongs");
        QTest::newRow("retrain") << Action([](MusicListContainer& l) { l.reTrainModels(); })
                                 << words("reTrainModels");
        QTest::newRow("set folders")
            << Action([](MusicListContainer& l) { l.setMusicFolders(words("/a|/b")); })
            << words("setMusicFolders /a,/b");
        QTest::newRow("add folders, one call")
            << Action([](MusicListContainer& l) { l.addMusicLibraryFolders(words("/a|/b")); })
            << words("addMusicLibraryFolders /a,/b");
        // Adding passes the folders on in one call, removing makes one call per folder in the
        // given order, even where one folder lies inside another.
        QTest::newRow("remove folders, one by one")
            << Action([](MusicListContainer& l) { l.removeMusicLibraryFolders(words("/a|/a/b")); })
            << words("removeMusicLibraryFolder /a|removeMusicLibraryFolder /a/b");
    }

    void forwardedRequests()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, calls);
        SongListRig rig;
        rig.add(QStringLiteral("one"));
        rig.add(QStringLiteral("two"));
        rig.announce();
        action(rig.list);
        QCOMPARE(rig.source->calls, calls);
    }

    // The answers come straight from the source, without an announcement. songCount is therefore
    // 2: it includes the "ND" record that the list keeps out of its views.
    void queriesComeFromTheSource()
    {
        SongListRig rig;
        rig.add(QStringLiteral("one"));
        rig.add(QStringLiteral("ND"));
        rig.source->folders = words("/music|/more");
        rig.source->quadrantCounts = {1, 0, 0, 0};
        rig.source->blacklisted = 4;
        QCOMPARE(rig.list.getMusicFolders(), words("/music|/more"));
        QCOMPARE(rig.list.getQuadrantCounts(), (QList<int>{1, 0, 0, 0}));
        QCOMPARE(rig.list.songCount(), 2);
        QCOMPARE(rig.list.blacklistedCount(), 4);
    }

    void displayersRegisterWithTheSource()
    {
        SongListRig rig;
        NullDisplayer first;
        NullDisplayer second;
        rig.list.addMusicDisplayer(&first);
        rig.list.addMusicDisplayer(&second);
        QCOMPARE(rig.source->displayers, (QList<MusicInfoDisplayer*>{&first, &second}));
    }

    // The rig's own view was registered before second. Each notification goes through both views
    // before the next one starts, and calling without an argument passes true.
    void listersAreToldInRegistrationOrder()
    {
        SongListRig rig;
        RecordingLister second;
        rig.list.addMusicLister(&second);
        QStringList order;
        rig.view.onUpdate = [&order] { order << QStringLiteral("first"); };
        second.onUpdate = [&order] { order << QStringLiteral("second"); };
        rig.list.notifyMusicListers(false);
        rig.list.notifyMusicListers();
        QCOMPARE(order, words("first|second|first|second"));
        QCOMPARE(second.sorts, (QList<bool>{false, true}));
    }

    // A view may call back into the list while it is being told.
    void aViewMayCallBackWhileTold()
    {
        SongListRig rig;
        rig.add(QStringLiteral("one"));
        rig.announce();
        int calls = 0;
        // The first call sets a search, which notifies the view again from inside the
        // notification. The counter stops the second call from doing the same, which would recurse
        // without end; hence exactly 2 calls.
        rig.view.onUpdate = [&] {
            if (++calls == 1)
                rig.list.updateFilder(QStringLiteral("o"));
        };
        rig.list.notifyMusicListers();
        QCOMPARE(calls, 2);
        QCOMPARE(rig.shown(), words("one"));
    }

    void persistStoresThenNotifies()
    {
        SongListRig rig;
        MusicInfo* one = rig.add(QStringLiteral("one"));
        rig.announce();
        // The announcement has already told the view, so updates are counted from here.
        const int before = rig.view.updates();
        rig.list.persist(one);
        QCOMPARE(rig.source->calls, words("persist one"));
        QCOMPARE(rig.view.updates(), before + 1);
        QCOMPARE(rig.view.sorts.last(), true);
        // Null is ignored: the log still holds the one earlier call.
        rig.list.persist(nullptr);
        QCOMPARE(rig.source->calls, words("persist one"));
    }

    // A song goes back to its predicted place only if both axes have moved. With a prediction of
    // (0.1, 0.2), the placement (0.5, -0.5) is reset, while (0.1, -0.5) still shares its arousal
    // with the prediction and is kept.
    void resetClassificationOf_data()
    {
        QTest::addColumn<double>("arousal");
        QTest::addColumn<double>("valence");
        QTest::addColumn<bool>("reset");
        QTest::newRow("both moved") << 0.5 << -0.5 << true;
        QTest::newRow("valence moved") << 0.1 << -0.5 << false;
        QTest::newRow("arousal moved") << 0.5 << 0.2 << false;
        QTest::newRow("not moved") << 0.1 << 0.2 << false;
    }

    void resetClassificationOf()
    {
        QFETCH(double, arousal);
        QFETCH(double, valence);
        QFETCH(bool, reset);
        SongListRig rig;
        // The values given to add serve as prediction and as placement; the setters below move the
        // placement and leave the prediction to go back to.
        MusicInfo* song = rig.add(QStringLiteral("song"), QStringLiteral("x"), 0.1, 0.2);
        rig.announce();
        song->setArousal(arousal);
        song->setValence(valence);
        const int before = rig.view.updates();
        rig.list.resetClassificationOf(song);
        QCOMPARE(song->arousal(), reset ? 0.1 : arousal);
        QCOMPARE(song->valence(), reset ? 0.2 : valence);
        // A song that is kept must cause neither a store nor a refresh, so the expected log is
        // empty and the update count unchanged.
        QCOMPARE(rig.source->calls, reset ? words("persist song") : QStringList());
        QCOMPARE(rig.view.updates(), before + (reset ? 1 : 0));
    }

    void resetClassificationOfNullDoesNothing()
    {
        SongListRig rig;
        rig.list.resetClassificationOf(nullptr);
        QVERIFY(rig.source->calls.isEmpty());
    }

    void resetClassificationsResetsSongsMovedOnBothAxes()
    {
        SongListRig rig;
        MusicInfo* both = rig.add(QStringLiteral("both"), QStringLiteral("x"), 0.1, 0.2);
        MusicInfo* one = rig.add(QStringLiteral("one"), QStringLiteral("x"), 0.3, 0.4);
        MusicInfo* still = rig.add(QStringLiteral("still"), QStringLiteral("x"), 0.5, 0.6);
        MusicInfo* again = rig.add(QStringLiteral("again"), QStringLiteral("x"), -0.1, -0.2);
        rig.announce();
        both->setArousal(0.9);
        both->setValence(0.9);
        one->setValence(-0.4);
        // Placed at exactly 0 on both axes: zero is a position like any other and must not be
        // taken for "not placed".
        again->setArousal(0.0);
        again->setValence(0.0);
        const int before = rig.view.updates();
        rig.list.resetClassifications();
        // The two songs moved on both axes are stored in library order; "one", moved on valence
        // alone, and "still" are not stored.
        QCOMPARE(rig.source->calls, words("persist both|persist again"));
        QCOMPARE(both->arousal(), 0.1);
        QCOMPARE(both->valence(), 0.2);
        QCOMPARE(again->arousal(), -0.1);
        QCOMPARE(again->valence(), -0.2);
        QCOMPARE(one->valence(), -0.4);
        QCOMPARE(still->arousal(), 0.5);
        // One refill for the whole reset, not one per song put back.
        QCOMPARE(rig.view.updates(), before + 1);
    }

    // The source may signal while it is deleted; the list is gone by then.
    void destructionLeavesTheSourceUnheard()
    {
        // plays stands outside the block because the source gets a pointer to it and may use it
        // while the rig is being destroyed. One song is on show, so a list that still answered the
        // source's signals would have something to play.
        QStringList plays;
        {
            SongListRig rig;
            rig.add(QStringLiteral("one"));
            rig.announce();
            rig.source->playsWhileDeleted = &plays;
        }
        QVERIFY(plays.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSongList)
#include "tst_songlist.moc"
