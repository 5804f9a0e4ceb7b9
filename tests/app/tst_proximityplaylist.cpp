/*
 * Fills a song list with songs at known places on the plane, asks it for a playlist and compares
 * what the view got with the expected titles. Tests build their own SongListRig, add songs in a
 * deliberate library order, announce them and only then set limits and filter. Point playlists run
 * closest first within a distance threshold, with the count capped by playlistN. Path playlists
 * match a song at most once and list the matches in the order of the points. The two calls take
 * coordinates differently: the point call wants arousal then valence, while a path's QPointF holds
 * valence in x and arousal in y.
 */
#include "SongListRig.h"

#include <QtTest>

#include <cmath>

namespace {

// Splits "a|b" into its titles, so a title used with it can't contain '|'. Empty parts are
// dropped.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Straight-line distance worked out apart from the list under test, so it can serve as a check on
// it. Arousal comes first, so a path point has to be passed as y, x.
double distance(const MusicInfo* mi, double arousal, double valence)
{
    return std::sqrt((mi->arousal() - arousal) * (mi->arousal() - arousal) +
                     (mi->valence() - valence) * (mi->valence() - valence));
}

} // namespace

// Playlists around a point and along a path on the arousal-valence plane.
class TestProximityPlaylist : public QObject
{
    Q_OBJECT

    // 30 songs "s0".."s29" at arousal i/100 on the valence axis' zero, in
    // reverse library order, so closest-first differs from library order.
    static void fillLine(SongListRig& rig)
    {
        // Adding s29 first makes the library order the exact reverse of the closest-first order
        // from the origin.
        for (int i = 29; i >= 0; --i)
            rig.add(QStringLiteral("s%1").arg(i), QStringLiteral("artist"), i / 100.0, 0.0);
        rig.announce();
    }

private slots:
    void pointPlaylistHoldsTheClosestN_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("count");
        QTest::newRow("playlistN 20") << 20 << 20;
        QTest::newRow("one") << 1 << 1;
        // All 30 songs lie within 0.29 of the origin, below the default threshold of 0.35, so
        // asking for 40 gives 30.
        QTest::newRow("more than near") << 40 << 30;
        QTest::newRow("exactly as many as near") << 30 << 30;
        // A negative N lifts the cap, whereas 0 is a real cap that leaves nothing.
        QTest::newRow("negative: all") << -1 << 30;
        QTest::newRow("zero: none") << 0 << 0;
    }

    void pointPlaylistHoldsTheClosestN()
    {
        QFETCH(int, n);
        QFETCH(int, count);
        SongListRig rig;
        fillLine(rig);
        rig.list.setPlaylistN(n);
        rig.list.filterByProximityToPoint(0.0, 0.0);
        QStringList expected;
        for (int i = 0; i < count; ++i)
            expected << QStringLiteral("s%1").arg(i);
        QCOMPARE(rig.shown(), expected);
        // The last flag the view recorded is true for a point playlist; the path tests expect
        // false.
        QCOMPARE(rig.view.sorts.last(), true);
    }

    void pointPlaylistWithTheDefaults()
    {
        SongListRig rig;
        // Arousal runs from 0.5 down to 0.0125, so the farthest song, t0, is about 0.304 from the
        // point. All 40 are therefore within the threshold, and it is the default N that cuts the
        // list to 20.
        for (int i = 0; i < 40; ++i)
            rig.add(QStringLiteral("t%1").arg(i), QStringLiteral("a"), 0.5 - i / 80.0, 0.3);
        rig.announce();
        const double arousal = 0.2;
        const double valence = 0.25;
        rig.list.filterByProximityToPoint(arousal, valence);

        const MusicInfoList playlist = rig.view.lists.last();
        QCOMPARE(playlist.size(), 20);
        double previous = 0.0;
        for (const MusicInfo* mi : playlist) {
            const double d = distance(mi, arousal, valence);
            QVERIFY(d < 0.35);
            // Equal neighbours are allowed: t23 and t25 lie 0.0125 either side of the point's
            // arousal. After the loop, previous holds the distance of the farthest song taken.
            QVERIFY(d >= previous);
            previous = d;
        }
        // No song left out is closer than the farthest one taken.
        for (MusicInfo* mi : rig.source->library) {
            // The comparison is by pointer, so the playlist has to hold the library's own records
            // and not copies.
            if (!playlist.contains(mi))
                QVERIFY(distance(mi, arousal, valence) >= previous);
        }
    }

    void thresholdIsStrict_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("included");
        QTest::newRow("at 0.35") << 0.35 << 0.35 << false;
        QTest::newRow("just below 0.35") << 0.35 << 0.3499 << true;
        // 0.375 is exact in binary, so this row tests equality without any rounding.
        QTest::newRow("at 0.375") << 0.375 << 0.375 << false;
        QTest::newRow("below a larger threshold") << 0.5 << 0.35 << true;
        // As the comparison is strict, a threshold of 0 shuts out even a song lying on the point.
        QTest::newRow("zero threshold, zero distance") << 0.0 << 0.0 << false;
    }

    void thresholdIsStrict()
    {
        QFETCH(double, threshold);
        QFETCH(double, offset);
        QFETCH(bool, included);
        SongListRig rig;
        MusicInfo* song = rig.add(QStringLiteral("edge"), QStringLiteral("a"), offset, 0.0);
        rig.announce();
        // Checks the row itself first: squaring and taking the root could round a distance to the
        // other side of the threshold, and the expectation would then be wrong.
        QCOMPARE(distance(song, 0.0, 0.0) < threshold, included);
        rig.list.setPlaylistThreshold(threshold);

        // The point call and a path of one point have to apply the same strict threshold.
        rig.list.filterByProximityToPoint(0.0, 0.0);
        QCOMPARE(rig.shown(), included ? words("edge") : QStringList());
        rig.list.filterByProximityToPointList({QPointF(0.0, 0.0)});
        QCOMPARE(rig.shown(), included ? words("edge") : QStringList());
    }

    void equalDistancesAllStay_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << -1 << words("centre|east|north|west|south");
        // With N at 3, "centre" comes first at 0.125 and the two places left go to the tied songs
        // that the library lists first.
        QTest::newRow("cut inside the tie") << 3 << words("centre|east|north");
    }

    // Guards against tied songs replacing one another, as they would in a map keyed by distance.
    // The coordinates are sums of powers of two, so the four distances are exactly equal.
    void equalDistancesAllStay()
    {
        QFETCH(int, n);
        QFETCH(QStringList, expected);
        SongListRig rig;
        // Four songs at exactly 0.25 from the point, one closer, in this library order.
        rig.add(QStringLiteral("east"), QStringLiteral("a"), 0.5, 0.75);
        rig.add(QStringLiteral("north"), QStringLiteral("a"), 0.75, 0.5);
        rig.add(QStringLiteral("centre"), QStringLiteral("a"), 0.5, 0.625);
        rig.add(QStringLiteral("west"), QStringLiteral("a"), 0.5, 0.25);
        rig.add(QStringLiteral("south"), QStringLiteral("a"), 0.25, 0.5);
        rig.announce();
        rig.list.setPlaylistN(n);
        rig.list.filterByProximityToPoint(0.5, 0.5);
        QCOMPARE(rig.shown(), expected);
    }

    // The song asked about is at distance 0 from its own position, so it leads the playlist
    // although "near" was added before it.
    void songPlaylistStartsWithTheSong()
    {
        SongListRig rig;
        rig.add(QStringLiteral("near"), QStringLiteral("a"), 0.35, 0.3);
        MusicInfo* song = rig.add(QStringLiteral("song"), QStringLiteral("a"), 0.3, 0.3);
        rig.add(QStringLiteral("far"), QStringLiteral("a"), -0.3, -0.3);
        rig.announce();
        rig.list.filterByProximityToPoint(song->arousal(), song->valence());
        QCOMPARE(rig.shown(), words("song|near"));
    }

    // The song moves after the library was announced, so positions must be read when filtering.
    // With remembered ones "moved" would still show up around 0.1, 0.1.
    void currentPositionsCount()
    {
        SongListRig rig;
        MusicInfo* moved = rig.add(QStringLiteral("moved"), QStringLiteral("a"), 0.1, 0.1);
        rig.add(QStringLiteral("stays"), QStringLiteral("a"), 0.15, 0.1);
        rig.announce();
        moved->setArousal(-0.8);
        moved->setValence(-0.8);
        rig.list.filterByProximityToPoint(0.1, 0.1);
        QCOMPARE(rig.shown(), words("stays"));
        rig.list.filterByProximityToPoint(-0.8, -0.8);
        QCOMPARE(rig.shown(), words("moved"));
    }

    void noSongNearGivesAnEmptyPlaylist()
    {
        SongListRig rig;
        rig.add(QStringLiteral("far"), QStringLiteral("a"), 0.9, 0.9);
        rig.announce();
        rig.list.filterByProximityToPoint(-0.9, -0.9);
        QVERIFY(rig.view.lists.last().isEmpty());
        // An empty result is still handed to the view, both for a path with no song in reach and
        // for a path without points.
        rig.list.filterByProximityToPointList({QPointF(-0.9, -0.9), QPointF(-0.8, -0.8)});
        QVERIFY(rig.view.lists.last().isEmpty());
        rig.list.filterByProximityToPointList({});
        QVERIFY(rig.view.lists.last().isEmpty());
    }

    // Each point has a song at arousal 0.01 right above it; the library runs backwards.
    void pathPlaylistFollowsThePath()
    {
        SongListRig rig;
        for (int i = 10; i >= 0; --i)
            rig.add(QStringLiteral("v%1").arg(i), QStringLiteral("a"), 0.01, i / 20.0);
        rig.announce();
        // Point i is at valence i/10, which is song v(2i) at distance 0.01. Its neighbours are
        // about 0.051 away and within the threshold too, so only choosing the closest gives the
        // even titles.
        QList<QPointF> path;
        for (int i = 0; i < 5; ++i)
            path << QPointF(i / 10.0, 0.0);
        rig.list.filterByProximityToPointList(path);
        QCOMPARE(rig.shown(), words("v0|v2|v4|v6|v8"));
        QCOMPARE(rig.view.sorts.last(), false);
    }

    void pathOverADenseRegion()
    {
        SongListRig rig;
        for (int i = 0; i < 100; ++i)
            rig.add(QStringLiteral("d%1").arg(i), QStringLiteral("a"), (i % 10) / 50.0,
                    (i / 10) / 50.0);
        rig.announce();
        // The grid spans 0 to 0.18 both ways, so every song is within 0.35 of every point. All
        // five points thus compete for the same candidates and must still end up with five
        // different songs.
        const QList<QPointF> path{QPointF(0.0, 0.0), QPointF(0.05, 0.03), QPointF(0.1, 0.07),
                                  QPointF(0.12, 0.12), QPointF(0.15, 0.16)};
        rig.list.filterByProximityToPointList(path);
        const MusicInfoList playlist = rig.view.lists.last();
        QCOMPARE(playlist.size(), 5);
        QCOMPARE(QSet<MusicInfo*>(playlist.begin(), playlist.end()).size(), 5);
        // Index i pairs song and point only because every point got a song; a point left without
        // one adds no entry, and later songs would move up.
        for (int i = 0; i < playlist.size(); ++i)
            QVERIFY(distance(playlist.at(i), path.at(i).y(), path.at(i).x()) < 0.35);
    }

    // The closest pair is matched first, but the list keeps the path's order.
    void closestPairsFirstListedInPathOrder()
    {
        SongListRig rig;
        rig.add(QStringLiteral("shared"), QStringLiteral("a"), 0.0, 0.5);
        rig.add(QStringLiteral("second"), QStringLiteral("a"), 0.0, -0.125);
        rig.announce();
        // "shared" is 0.25 from the first point and 0.0625 from the second.
        rig.list.filterByProximityToPointList({QPointF(0.25, 0.0), QPointF(0.5, 0.0625)});
        // The second point wins "shared" with 0.0625 against 0.25. The first is left with nothing,
        // since "second" is 0.375 away from it.
        QCOMPARE(rig.shown(), words("shared"));
        rig.list.filterByProximityToPointList({QPointF(0.0, 0.0), QPointF(0.5, 0.0625)});
        QCOMPARE(rig.shown(), words("second|shared"));
    }

    // Both points are 0.01 from the song. One takes it and the other is left out of the list.
    void twoPointsNearOneSongGiveItOnce()
    {
        SongListRig rig;
        rig.add(QStringLiteral("only"), QStringLiteral("a"), 0.2, 0.2);
        rig.announce();
        rig.list.filterByProximityToPointList({QPointF(0.19, 0.2), QPointF(0.21, 0.2)});
        QCOMPARE(rig.shown(), words("only"));
    }

    // Songs at exactly the same distance from one point all remain its candidates.
    void equalDistancesFromOnePoint_data()
    {
        QTest::addColumn<QStringList>("library");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("A first") << words("A|B") << words("A|B");
        QTest::newRow("B first") << words("B|A") << words("A|B");
    }

    void equalDistancesFromOnePoint()
    {
        QFETCH(QStringList, library);
        QFETCH(QStringList, expected);
        SongListRig rig;
        for (const QString& title : library)
            rig.add(title, QStringLiteral("a"), 0.0, title == QStringLiteral("A") ? 0.25 : -0.25);
        rig.announce();
        // Both are 0.25 from the first point; B is 0.0625 from the second.
        rig.list.filterByProximityToPointList({QPointF(0.0, 0.0), QPointF(-0.25, 0.0625)});
        // B goes to the second point, so the first needs A. Had it kept a single candidate per
        // distance, it could have held only B and ended up empty.
        QCOMPARE(rig.shown(), expected);
    }

    void equalDistancesGoByLibraryOrder_data()
    {
        QTest::addColumn<QStringList>("library");
        QTest::newRow("A first") << words("A|B");
        QTest::newRow("B first") << words("B|A");
    }

    void equalDistancesGoByLibraryOrder()
    {
        QFETCH(QStringList, library);
        SongListRig rig;
        for (const QString& title : library)
            rig.add(title, QStringLiteral("a"), 0.0, title == QStringLiteral("A") ? 0.25 : -0.25);
        rig.announce();
        rig.list.filterByProximityToPointList({QPointF(0.0, 0.0)});
        // With one point and a tie at 0.25, the song that comes first in the library is taken.
        QCOMPARE(rig.shown(), library.mid(0, 1));
    }

    // On a tie between two points the earlier one takes the song.
    void equalDistancesGoToTheEarlierPoint()
    {
        SongListRig rig;
        rig.add(QStringLiteral("S"), QStringLiteral("a"), 0.0, 0.0);
        rig.add(QStringLiteral("T"), QStringLiteral("a"), 0.0, 0.375);
        rig.announce();
        // S is 0.125 from both points; T is near the second point only.
        rig.list.filterByProximityToPointList({QPointF(-0.125, 0.0), QPointF(0.125, 0.0)});
        // If the second point took S, the first would have no song in reach and T would be
        // missing.
        QCOMPARE(rig.shown(), words("S|T"));
    }

    void pathIgnoresPlaylistN()
    {
        SongListRig rig;
        QList<QPointF> path;
        for (int i = 0; i < 4; ++i) {
            rig.add(QStringLiteral("p%1").arg(i), QStringLiteral("a"), 0.0, i / 2.0);
            path << QPointF(i / 2.0, 0.0);
        }
        rig.announce();
        // The points are 0.5 apart, so each reaches only its own song; a cap of 2 would show as
        // two missing titles.
        rig.list.setPlaylistN(2);
        rig.list.filterByProximityToPointList(path);
        QCOMPARE(rig.shown(), words("p0|p1|p2|p3"));
    }

    // Ids beyond 16 bits, and songs not stored yet, are all told apart.
    void songsAreToldApartWhateverTheirIds()
    {
        SongListRig rig;
        // 65536 equals 0 in its low 16 bits, 98304 equals 32768 and 70000 equals 4464. The two
        // songs with id -1 can't be told apart by id at all. Songs mistaken for one another would
        // leave a title out.
        const QList<int> ids{0, 65536, 32768, 98304, -1, -1, 70000, 4464};
        QList<QPointF> path;
        for (int i = 0; i < ids.size(); ++i) {
            rig.add(QStringLiteral("id%1").arg(i), QStringLiteral("a"), 0.0, i / 2.0, ids.at(i));
            path << QPointF(i / 2.0, 0.0);
        }
        rig.announce();
        rig.list.filterByProximityToPointList(path);
        QCOMPARE(rig.shown(), words("id0|id1|id2|id3|id4|id5|id6|id7"));
    }

    void storedSearchFiltersThePath()
    {
        SongListRig rig;
        rig.add(QStringLiteral("Blue"), QStringLiteral("a"), 0.0, 0.0);
        rig.add(QStringLiteral("Red"), QStringLiteral("a"), 0.0, 0.5);
        rig.add(QStringLiteral("Black"), QStringLiteral("a"), 0.0, 1.0);
        rig.announce();
        // The search is set before the path is asked for and ignores case: "b" matches Blue and
        // Black but not Red.
        rig.list.updateFilder(QStringLiteral("b"));
        rig.list.filterByProximityToPointList(
            {QPointF(1.0, 0.0), QPointF(0.5, 0.0), QPointF(0.0, 0.0)});
        QCOMPARE(rig.shown(), words("Black|Blue"));
        QCOMPARE(rig.view.sorts.last(), false);
        // Clearing the search brings Red back in its path position without a new path call, so the
        // list must keep the unfiltered path playlist.
        rig.list.updateFilder(QString());
        QCOMPARE(rig.shown(), words("Black|Red|Blue"));
    }
};

// Runs the tests with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProximityPlaylist)
#include "tst_proximityplaylist.moc"
