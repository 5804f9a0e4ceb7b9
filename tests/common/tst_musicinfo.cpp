/*
 * Checks MusicInfo: the quadrant rule, what a copy keeps, how a duration is split into tracking
 * segments, and whether songs can travel between threads through queued calls. analysedSong()
 * supplies a song with predictions and two segments; compareKeptFields() and
 * compareDropsAnalysis() state between them what copying carries over and what it resets. The
 * segment tests expect the quadrants that the boundary table lays down. The thread test needs the
 * types that initTestCase() registers beforehand.
 */
#include "MusicInfo.h"

#include <QThread>
#include <QtTest>

namespace {

// Keep one named local and a single return, so the song can be built in the caller's place: going
// through the copy constructor would lose the analysis set here.
MusicInfo analysedSong()
{
    MusicInfo song(7, QStringLiteral("Artist"), QStringLiteral("Title"), QStringLiteral("Album"),
                   QStringLiteral("1999"), QStringLiteral("Rock"), QStringLiteral("/m/a.mp3"), 30.0,
                   0.25, -0.5);
    song.setPredictedArousal(0.75);
    song.setPredictedValence(-0.125);
    song.setTrackingSegments({0.1, -0.2}, {0.3, 0.4});
    return song;
}

// A failed QCOMPARE returns from this helper alone. The test is marked as failed, but the caller
// carries on with its next line.
void compareKeptFields(const MusicInfo& copy, const MusicInfo& source)
{
    QCOMPARE(copy.id(), source.id());
    QCOMPARE(copy.artist(), source.artist());
    QCOMPARE(copy.title(), source.title());
    QCOMPARE(copy.album(), source.album());
    QCOMPARE(copy.year(), source.year());
    QCOMPARE(copy.genre(), source.genre());
    QCOMPARE(copy.fileName(), source.fileName());
    QCOMPARE(copy.duration(), source.duration());
    QCOMPARE(copy.arousal(), source.arousal());
    QCOMPARE(copy.valence(), source.valence());
}

// Also describes a default record, since a song without analysis and a copy look the same here.
void compareDropsAnalysis(const MusicInfo& copy)
{
    QCOMPARE(copy.predictedArousal(), 0.0);
    QCOMPARE(copy.predictedValence(), 0.0);
    QCOMPARE(copy.trackingSegmentCount(), 0);
    QVERIFY(copy.trackingSegments().isEmpty());
    QVERIFY(copy.segmentStarts().empty());
    QVERIFY(copy.segmentQuadrants().empty());
}

} // namespace

// Receives a batch over a queued connection, as the data source does from the worker.
class BatchReceiver : public QObject
{
    Q_OBJECT
public:
    // Holds pointers, so the songs must outlive the delivery.
    MusicInfoList received;
    MusicInfo* single = nullptr;
    // Filled by the last of the three queued calls, which makes it the sign that the other two
    // have arrived.
    QString copiedTitle;
public slots:
    void takeBatch(MusicInfoList batch) { received = batch; }
    void takeSong(MusicInfo* song) { single = song; }
    void takeCopy(MusicInfo song) { copiedTitle = song.title(); }
};

class TestMusicInfo : public QObject
{
    Q_OBJECT

private slots:
    // Queued calls look up their argument types by name, so the registration has to come before
    // them.
    void initTestCase() { MusicInfo::registerMetaTypes(); }

    void quadrantRuleOnItsBoundaries_data()
    {
        QTest::addColumn<double>("valence");
        QTest::addColumn<double>("arousal");
        QTest::addColumn<int>("quadrant");
        // Zero counts as positive on both axes: valence 0 with arousal -0.1 gives 4, valence -0.1
        // with arousal 0 gives 2. The last row shows that there is no tolerance, as -1e-12 is
        // already negative.
        QTest::newRow("origin") << 0.0 << 0.0 << 1;
        QTest::newRow("v0 a-0.1") << 0.0 << -0.1 << 4;
        QTest::newRow("v-0.1 a0") << -0.1 << 0.0 << 2;
        QTest::newRow("both negative") << -0.1 << -0.1 << 3;
        QTest::newRow("negative zero counts as zero") << -0.0 << -0.0 << 1;
        QTest::newRow("corner 1") << 1.0 << 1.0 << 1;
        QTest::newRow("corner 2") << -1.0 << 1.0 << 2;
        QTest::newRow("corner 3") << -1.0 << -1.0 << 3;
        QTest::newRow("corner 4") << 1.0 << -1.0 << 4;
        QTest::newRow("tiny negative arousal") << 0.5 << -1e-12 << 4;
    }
    void quadrantRuleOnItsBoundaries()
    {
        QFETCH(double, valence);
        QFETCH(double, arousal);
        QFETCH(int, quadrant);
        QCOMPARE(MusicInfo::quadrant(valence, arousal), quadrant);
    }

    void defaultRecordIsUnstored()
    {
        MusicInfo song;
        QCOMPARE(song.id(), -1);
        // The texts must be empty but not null, a difference that isEmpty() alone would not show.
        QVERIFY(!song.title().isNull());
        QVERIFY(song.title().isEmpty());
        QVERIFY(!song.fileName().isNull());
        QCOMPARE(song.duration(), 0.0);
        QCOMPARE(song.arousal(), 0.0);
        compareDropsAnalysis(song);
        QVERIFY(song.parent() == nullptr);
    }

    void copyKeepsTagsAndPositionButNotAnalysis()
    {
        const MusicInfo source = analysedSong();
        // Guards the test itself: without segments in the source, the check that a copy drops them
        // would prove nothing.
        QCOMPARE(source.trackingSegmentCount(), 2);

        const MusicInfo copy(source);
        compareKeptFields(copy, source);
        compareDropsAnalysis(copy);

        // The target starts with an analysis of its own and the source has none, so assignment
        // must clear the old values and not just skip them.
        MusicInfo assigned = analysedSong();
        MusicInfo plain(1, QStringLiteral("B"), QStringLiteral("T2"), QString(), QString(),
                        QString(), QStringLiteral("/m/b.mp3"), 10.0, -0.1, 0.1);
        assigned = plain;
        compareKeptFields(assigned, plain);
        compareDropsAnalysis(assigned);
    }

    void trackingSegmentsSplitTheDuration()
    {
        MusicInfo song;
        song.setDuration(30.0);
        QVector<double> arousal(20), valence(20);
        // Arousal changes sign at each step and valence after two, which gives the signs (+,+),
        // (-,+), (+,-), (-,-) for arousal and valence, hence quadrants 1, 4, 2, 3 in turn.
        for (int i = 0; i < 20; ++i) {
            arousal[i] = (i % 2 == 0) ? 0.5 : -0.5;
            valence[i] = (i % 4 < 2) ? 0.5 : -0.5;
        }
        song.setTrackingSegments(arousal, valence);

        QCOMPARE(song.trackingSegmentCount(), 20);
        QCOMPARE(song.trackingSegments().size(), 20);
        QCOMPARE(song.segmentStarts().size(), size_t(20));
        // A segment is start, end and quadrant. 30 s over 20 segments makes 1.5 s each, so the
        // last one runs from 28.5 to 30.
        QCOMPARE(song.trackingSegments().first(), (TrackingSegment{0.0, 1.5, 1.0}));
        QCOMPARE(song.segmentStarts().back(), 28.5);
        QCOMPARE(song.segmentEnds().back(), 30.0);
        const int expectedQuadrants[4] = {1, 4, 2, 3};
        for (int i = 0; i < 20; ++i) {
            const TrackingSegment& s = song.trackingSegments().at(i);
            // qFuzzyCompare is relative and its tolerance shrinks to nothing at zero, so the first
            // start is also accepted on plain equality.
            QVERIFY(qFuzzyCompare(s[0], 1.5 * i) || (i == 0 && s[0] == 0.0));
            QVERIFY(qFuzzyCompare(s[1] - s[0], 1.5));
            QCOMPARE(int(song.segmentQuadrants().at(size_t(i))), expectedQuadrants[i % 4]);
            QCOMPARE(s[2], double(expectedQuadrants[i % 4]));
            QCOMPARE(song.segmentStarts().at(size_t(i)), s[0]);
            QCOMPARE(song.segmentEnds().at(size_t(i)), s[1]);
        }
    }

    void trackingSegmentsReplacePreviousOnes()
    {
        MusicInfo song;
        song.setDuration(10.0);
        song.setTrackingSegments({0.5, 0.5, 0.5}, {0.5, 0.5, 0.5});
        // Two values over 10 s give starts 0 and 5. Negative valence with arousal -0.5 and then
        // 0.5 gives quadrants 3 and 2.
        song.setTrackingSegments({-0.5, 0.5}, {-0.5, -0.5});
        QCOMPARE(song.trackingSegmentCount(), 2);
        QCOMPARE(song.segmentStarts(), (std::vector<double>{0.0, 5.0}));
        QCOMPARE(song.segmentQuadrants(), (std::vector<std::int8_t>{3, 2}));

        song.setTrackingSegments({}, {});
        QCOMPARE(song.trackingSegmentCount(), 0);
        QVERIFY(song.trackingSegments().isEmpty());
        QVERIFY(song.segmentEnds().empty());
    }

    void mismatchedVectorsChangeNothing()
    {
        MusicInfo song;
        song.setDuration(10.0);
        song.setTrackingSegments({0.5, -0.5}, {0.5, 0.5});
        // Must come before the call. The test also fails if this message does not appear.
        QTest::ignoreMessage(QtDebugMsg,
                             "MusicInfo::setTrackingSegments - Vector size doesn't match.");
        song.setTrackingSegments({0.5, 0.5, 0.5}, {0.5});
        QCOMPARE(song.trackingSegmentCount(), 2);
        QCOMPARE(song.segmentQuadrants(), (std::vector<std::int8_t>{1, 4}));
    }

    void typesCrossThreadsThroughQueuedConnections()
    {
        QVERIFY(QMetaType::type("MusicInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("MusicInfo*") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("MusicInfoList") != QMetaType::UnknownType);

        MusicInfo a = analysedSong();
        MusicInfo b;
        const MusicInfoList batch{&a, &b};
        BatchReceiver receiver;
        QThread worker;
        worker.start();
        // The sender lives on the worker thread; the receiver here, as with the real worker.
        QObject sender;
        sender.moveToThread(&worker);
        // The functor runs on the sender's thread, the worker, and from there queues three calls
        // to this one. It captures locals by reference, so they have to stay alive until it has
        // run.
        QMetaObject::invokeMethod(&sender, [&] {
            QMetaObject::invokeMethod(&receiver, "takeBatch", Qt::QueuedConnection,
                                      Q_ARG(MusicInfoList, batch));
            QMetaObject::invokeMethod(&receiver, "takeSong", Qt::QueuedConnection,
                                      Q_ARG(MusicInfo*, &a));
            QMetaObject::invokeMethod(&receiver, "takeCopy", Qt::QueuedConnection,
                                      Q_ARG(MusicInfo, a));
        });
        // Runs the event loop here, without which the queued calls would not be delivered. Events
        // for one receiver arrive in the order posted, so the title comes last.
        QTRY_COMPARE(receiver.copiedTitle, QStringLiteral("Title"));
        // The thread must have finished before the sender and the QThread are destroyed at the end
        // of the function.
        worker.quit();
        worker.wait();
        QCOMPARE(receiver.received, batch);
        QCOMPARE(receiver.single, &a);
    }
};

QTEST_GUILESS_MAIN(TestMusicInfo)
#include "tst_musicinfo.moc"
