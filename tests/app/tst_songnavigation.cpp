/*
 * Checks which song the list asks its source to play for next, previous, shuffle, play/pause and
 * the end of a song. A test fills the rig, sets the source's current song directly, takes steps
 * and reads the source's call log, from which played picks the titles. Without an iterator the
 * list goes by its own order; with one set, it asks the iterator, whose own log shows the
 * questions. Shuffle bypasses the iterator and draws from rand(), so those tests seed it first.
 * Navigation covers the songs on show, not the whole library.
 */
#include "ListIterator.h"
#include "SongListRig.h"

#include <QtTest>

#include <cstdlib>

namespace {

// Empty parts are dropped, so an empty text gives an empty list.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The songs the source was asked to play, in order.
QStringList played(const FakeSongListSource* source)
{
    QStringList titles;
    for (const QString& call : source->calls) {
        // The blank in the prefix matters: a bare "play", which resumes without naming a song, is
        // not counted. mid(5) cuts the five characters of the prefix off and leaves the title.
        if (call.startsWith(QStringLiteral("play ")))
            titles << call.mid(5);
    }
    return titles;
}

// Gives null for a title that is not in the library. The table rows rely on this: an empty current
// title means that nothing is playing.
MusicInfo* byTitle(const FakeSongListSource* source, const QString& title)
{
    for (MusicInfo* mi : source->library) {
        if (mi->title() == title)
            return mi;
    }
    return nullptr;
}

} // namespace

// Next, previous, shuffle and play/pause over the list on show.
class TestSongNavigation : public QObject
{
    Q_OBJECT

    // A, B and C on show; "Hidden" is in the library but searched away by "-".
    static void fill(SongListRig& rig, const QString& current)
    {
        rig.add(QStringLiteral("A-"));
        rig.add(QStringLiteral("B-"));
        rig.add(QStringLiteral("Hidden"));
        rig.add(QStringLiteral("C-"));
        rig.announce();
        rig.list.updateFilder(QStringLiteral("-"));
        // Set directly instead of through play, so the call log is still empty when the test takes
        // its step.
        rig.source->current = byTitle(rig.source, current);
    }

    // Any text other than "foward" steps back, so a misspelt direction in a table would not be
    // reported as such.
    static void step(MusicListContainer& list, const QString& direction)
    {
        if (direction == QStringLiteral("foward"))
            list.foward();
        else
            list.backward();
    }

private slots:
    // The two directions are not mirror images: next wraps from C- to A-, previous stays on A-. A
    // current song that is absent or searched away has no position, and both directions then play
    // the first song on show.
    void listOrder_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next, nothing playing") << "foward"
                                               << ""
                                               << "A-";
        QTest::newRow("next from the first") << "foward"
                                             << "A-"
                                             << "B-";
        // Hidden lies between B- and C- in the library, so this row and "previous from the last"
        // also show that songs searched away are skipped.
        QTest::newRow("next from the middle") << "foward"
                                              << "B-"
                                              << "C-";
        QTest::newRow("next from the last wraps") << "foward"
                                                  << "C-"
                                                  << "A-";
        QTest::newRow("next, song not on show") << "foward"
                                                << "Hidden"
                                                << "A-";
        QTest::newRow("previous, nothing playing") << "backward"
                                                   << ""
                                                   << "A-";
        QTest::newRow("previous from the first stays") << "backward"
                                                       << "A-"
                                                       << "A-";
        QTest::newRow("previous from the middle") << "backward"
                                                  << "B-"
                                                  << "A-";
        QTest::newRow("previous from the last") << "backward"
                                                << "C-"
                                                << "B-";
        QTest::newRow("previous, song not on show") << "backward"
                                                    << "Hidden"
                                                    << "A-";
    }

    void listOrder()
    {
        QFETCH(QString, direction);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        SongListRig rig;
        fill(rig, current);
        step(rig.list, direction);
        QCOMPARE(played(rig.source), QStringList{expected});
    }

    // The view's order runs C, A, B: it decides wherever the song sits in the list.
    void iteratorOrder_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        // asked is what the list must ask the iterator: its first song if the current one is
        // missing or not on show, otherwise the neighbour of the current one. The list plays the
        // answer as it is, so wrapping from B- to C- and staying on C- are up to the iterator.
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("next, nothing playing") << "foward"
                                               << ""
                                               << "C-" << words("first");
        QTest::newRow("next from the list's last") << "foward"
                                                   << "C-"
                                                   << "A-" << words("next C-");
        QTest::newRow("next from the view's last") << "foward"
                                                   << "B-"
                                                   << "C-" << words("next B-");
        QTest::newRow("next, song not on show") << "foward"
                                                << "Hidden"
                                                << "C-" << words("first");
        QTest::newRow("previous, nothing playing") << "backward"
                                                   << ""
                                                   << "C-" << words("first");
        QTest::newRow("previous from the list's first") << "backward"
                                                        << "A-"
                                                        << "C-" << words("previous A-");
        QTest::newRow("previous from the view's first") << "backward"
                                                        << "C-"
                                                        << "C-" << words("previous C-");
        QTest::newRow("previous from the list's last") << "backward"
                                                       << "B-"
                                                       << "A-" << words("previous B-");
    }

    void iteratorOrder()
    {
        QFETCH(QString, direction);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QFETCH(QStringList, asked);
        SongListRig rig;
        fill(rig, current);
        // Built after fill, because byTitle can find the records only once they are in the source.
        // Hidden is left out, as it would be in a view that follows the search.
        ListIterator view({byTitle(rig.source, QStringLiteral("C-")),
                           byTitle(rig.source, QStringLiteral("A-")),
                           byTitle(rig.source, QStringLiteral("B-"))});
        rig.list.setMusicIterator(&view);
        step(rig.list, direction);
        // Checking the songs alone would not do: for "B-" going back, list order and view order
        // both lead to A-. The log below tells which one was used.
        QCOMPARE(played(rig.source), QStringList{expected});
        QCOMPARE(view.calls, asked);
    }

    void shuffleDrawsFromRand_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<QStringList>("steps");
        // The directions are mixed so that both draw from one sequence; a step that took two
        // numbers, or none, would shift the results of those after it.
        QTest::newRow("seed 1") << 1u << words("foward|foward|backward|foward|backward|backward");
        QTest::newRow("seed 42") << 42u << words("backward|backward|foward|backward|foward");
    }

    // Each step takes one rand() modulo the list's size: next plays the position
    // after it, previous the position before it, both wrapping.
    void shuffleDrawsFromRand()
    {
        QFETCH(unsigned, seed);
        QFETCH(QStringList, steps);
        SongListRig rig;
        for (int i = 0; i < 5; ++i)
            rig.add(QStringLiteral("s%1").arg(i));
        rig.announce();
        // The iterator is set just to show that shuffle does not ask it; its log must be empty at
        // the end.
        ListIterator view(rig.source->library);
        rig.list.setMusicIterator(&view);
        rig.list.toogleShuffle();

        // Plays the draws through first to work out the titles, as the sequence rand() gives for a
        // seed depends on the C library and cannot be written down here.
        std::srand(seed);
        QStringList expected;
        for (const QString& direction : steps) {
            const int r = std::rand() % 5;
            // (r + 4) % 5 is one position back without a negative number: r = 0 gives 4, r = 3
            // gives 2. Going forward, r = 4 wraps to 0.
            const int position = direction == QStringLiteral("foward") ? (r + 1) % 5 : (r + 4) % 5;
            expected << QStringLiteral("s%1").arg(position);
        }
        // Seeding again makes the list draw the same numbers. Nothing between here and the last
        // step may call rand(), or the two sequences drift apart.
        std::srand(seed);
        for (const QString& direction : steps)
            step(rig.list, direction);
        QCOMPARE(played(rig.source), expected);
        QVERIFY(view.calls.isEmpty());
    }

    // Over many draws both next and previous reach every song on show.
    void shuffleReachesEverySong_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::newRow("next") << "foward";
        QTest::newRow("previous") << "backward";
    }

    void shuffleReachesEverySong()
    {
        QFETCH(QString, direction);
        SongListRig rig;
        rig.add(QStringLiteral("one"));
        rig.add(QStringLiteral("two"));
        rig.announce();
        rig.list.toogleShuffle();
        // A fixed seed keeps the run repeatable on a given C library; without it the test could
        // fail by chance.
        std::srand(3);
        for (int i = 0; i < 64; ++i)
            step(rig.list, direction);
        const QStringList titles = played(rig.source);
        // Every step plays exactly one song, even when the draw falls on the one that is already
        // current.
        QCOMPARE(titles.size(), 64);
        QVERIFY(titles.contains(QStringLiteral("one")));
        QVERIFY(titles.contains(QStringLiteral("two")));
    }

    void emptyListNavigatesNowhere_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("shuffle");
        QTest::newRow("next") << "foward" << false;
        QTest::newRow("previous") << "backward" << false;
        QTest::newRow("next, shuffled") << "foward" << true;
        QTest::newRow("previous, shuffled") << "backward" << true;
    }

    void emptyListNavigatesNowhere()
    {
        QFETCH(QString, direction);
        QFETCH(bool, shuffle);
        SongListRig rig;
        fill(rig, QStringLiteral("A-"));
        ListIterator view(rig.source->library);
        rig.list.setMusicIterator(&view);
        // Empties the list on show while A- stays current and the iterator still holds the whole
        // library. Nothing may be played from either, so the list has to look at its own size
        // before it asks the iterator.
        rig.list.updateFilder(QStringLiteral("nothing matches"));
        // With shuffle on, the size is the divisor for the draw, so the empty case must be caught
        // before the modulo: % 0 is undefined.
        if (shuffle)
            rig.list.toogleShuffle();
        step(rig.list, direction);
        QVERIFY(rig.source->calls.isEmpty());
        QVERIFY(view.calls.isEmpty());
    }

    // The second signal leads on from C-, not from B- again: playing a song makes it the source's
    // current one. C- is the last on show, so it wraps to A-.
    void aFinishedSongStartsTheNext()
    {
        SongListRig rig;
        fill(rig, QStringLiteral("B-"));
        emit rig.source->musicFinished();
        QCOMPARE(played(rig.source), words("C-"));
        emit rig.source->musicFinished();
        QCOMPARE(played(rig.source), words("C-|A-"));
    }

    // The list starts a song itself only if none is loaded and there is one on show; it then takes
    // the iterator's first, or its own first without an iterator. In the other rows the request
    // goes to the source unchanged.
    void tooglePlayPause_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("iterator");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("nothing loaded") << "" << false << "-" << words("play A-");
        QTest::newRow("nothing loaded, iterator") << "" << true << "-" << words("play C-");
        QTest::newRow("a song loaded") << "B-" << true << "-" << words("tooglePlayPause");
        // A loaded song need not be on show: pausing it must work even after a search has hidden
        // it.
        QTest::newRow("loaded song not on show")
            << "Hidden" << false << "-" << words("tooglePlayPause");
        // No song is loaded and none is on show, so there is nothing to start and the request is
        // passed on, though an iterator with songs is set.
        QTest::newRow("nothing on show") << "" << true << "zz" << words("tooglePlayPause");
    }

    void tooglePlayPause()
    {
        QFETCH(QString, current);
        QFETCH(bool, iterator);
        QFETCH(QString, search);
        QFETCH(QStringList, calls);
        SongListRig rig;
        fill(rig, current);
        // Replaces the search made by fill. "-" leaves the same three songs on show, while "zz"
        // matches none.
        rig.list.updateFilder(search);
        ListIterator view(
            {byTitle(rig.source, QStringLiteral("C-")), byTitle(rig.source, QStringLiteral("A-"))});
        if (iterator)
            rig.list.setMusicIterator(&view);
        rig.list.tooglePlayPause();
        QCOMPARE(rig.source->calls, calls);
    }

    void toogleShuffleInverts()
    {
        SongListRig rig;
        QCOMPARE(rig.list.isShuffleOn(), false);
        rig.list.toogleShuffle();
        QCOMPARE(rig.list.isShuffleOn(), true);
        rig.list.toogleShuffle();
        QCOMPARE(rig.list.isShuffleOn(), false);
    }

    void playerQueries()
    {
        SongListRig rig;
        // The empty title is not found, so the source starts with no current song.
        fill(rig, QString());
        QVERIFY(rig.list.isStopped());
        QVERIFY(!rig.list.isPlaying());
        QCOMPARE(rig.list.currentSong(), nullptr);
        MusicInfo* b = byTitle(rig.source, QStringLiteral("B-"));
        rig.list.play(b);
        QVERIFY(!rig.list.isStopped());
        QVERIFY(rig.list.isPlaying());
        QCOMPARE(rig.list.currentSong(), b);
        // Pausing is a third state: the song is neither playing nor stopped, so isStopped is not
        // the opposite of isPlaying.
        rig.list.tooglePlayPause();
        QVERIFY(!rig.list.isPlaying());
        QVERIFY(!rig.list.isStopped());
    }
};

QTEST_GUILESS_MAIN(TestSongNavigation)
#include "tst_songnavigation.moc"
