// The pieces of the guarded retraining that need no library: how the songs
// placed by hand are dealt into folds, the error that is compared, and the
// file of song values an undo puts back.
#include "RetrainCheck.h"
#include "SongValuesFile.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

// The tests that touch files share m_dir, which lasts as long as the test object, and use
// different file names, so one test's file cannot be read by the other.
class TestRetrainCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void foldsHoldEverySongOnce_data()
    {
        QTest::addColumn<int>("placed");
        QTest::addColumn<int>("folds");
        // largest is placed / folds rounded up: 7 songs in 5 non-empty folds leave two folds with
        // two songs, so 2.
        QTest::addColumn<int>("largest");
        QTest::newRow("none") << 0 << 0 << 0;
        // Below five songs, leave-one-out.
        QTest::newRow("one") << 1 << 1 << 1;
        QTest::newRow("four") << 4 << 4 << 1;
        QTest::newRow("five") << 5 << 5 << 1;
        QTest::newRow("seven") << 7 << 5 << 2;
        QTest::newRow("five hundred") << 500 << 5 << 100;
    }

    void foldsHoldEverySongOnce()
    {
        QFETCH(int, placed);
        QFETCH(int, folds);
        QFETCH(int, largest);
        QCOMPARE(RetrainCheck::foldCount(placed), folds);
        QVector<int> seen(placed, 0);
        int biggest = 0;
        for (int f = 0; f < folds; ++f) {
            const std::vector<int> fold = RetrainCheck::fold(placed, f, folds);
            QVERIFY(!fold.empty());
            biggest = std::max(biggest, int(fold.size()));
            for (int position : fold)
                ++seen[position];
        }
        QCOMPARE(biggest, largest);
        // A position dealt twice would count 2 and one left out 0, so this many ones mean a true
        // partition. With no songs the loop does not run and both sides are 0.
        QCOMPARE(seen.count(1), placed);
    }

    // The distances are sqrt(0.09 + 0.16) = 0.5 and 0, so the mean is 0.25; averaging squared
    // distances would give 0.125 instead.
    void theErrorIsTheMeanDistanceInThePlane()
    {
        // A 3-4-5 triangle and a song predicted where it was placed.
        QCOMPARE(RetrainCheck::meanError({QPointF(0.3, 0.4), QPointF(-0.5, 0.5)},
                                         {QPointF(0, 0), QPointF(-0.5, 0.5)}),
                 0.25);
        // No songs must give 0, not the NaN that 0 / 0 would yield.
        QCOMPARE(RetrainCheck::meanError({}, {}), 0.0);
    }

    void songValuesComeBackExactly()
    {
        const QString path = m_dir.filePath(QStringLiteral("values.tsv"));
        // These values break a careless text form: -0.30000000000000004 needs 17 significant
        // digits, and 2.5e-17 would turn into 0 with a fixed handful of decimals.
        const QList<SongValues> written{{1, 0.1, -0.30000000000000004, 1.0 / 3, -1.0},
                                        {42, -0.999999999999, 0.5, 0.0, 2.5e-17}};
        QVERIFY(SongValuesFile::write(path, written));
        QList<SongValues> read;
        QVERIFY(SongValuesFile::read(path, &read));
        QCOMPARE(read.size(), written.size());
        // QCOMPARE on doubles allows a small relative difference, so the values are compared with
        // == inside QVERIFY and just the ids with QCOMPARE.
        for (int i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].id, written[i].id);
            // Bit for bit: an undo must give the songs the very values they had.
            QVERIFY(read[i].predictedArousal == written[i].predictedArousal);
            QVERIFY(read[i].arousal == written[i].arousal);
            QVERIFY(read[i].predictedValence == written[i].predictedValence);
            QVERIFY(read[i].valence == written[i].valence);
        }
    }

    void aDamagedValuesFileIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The first line is well formed and the second lacks a field, so a reader that accepted
        // the lines before the damage would be caught.
        QTest::newRow("four fields") << QByteArray("1\t0.1\t0.2\t0.3\t0.4\n2\t0.1\t0.2\t0.3\n");
        QTest::newRow("six fields") << QByteArray("1\t0.1\t0.2\t0.3\t0.4\t0.5\n");
        QTest::newRow("not a number") << QByteArray("1\t0.1\tx\t0.3\t0.4\n");
        QTest::newRow("infinite") << QByteArray("1\t0.1\tinf\t0.3\t0.4\n");
        QTest::newRow("no number") << QByteArray("1\t0.1\tnan\t0.3\t0.4\n");
        QTest::newRow("negative id") << QByteArray("-1\t0.1\t0.2\t0.3\t0.4\n");
        QTest::newRow("id as text") << QByteArray("1; DROP TABLE songs\t0.1\t0.2\t0.3\t0.4\n");
        QTest::newRow("comma decimals") << QByteArray("1\t0,1\t0.2\t0.3\t0.4\n");
    }

    void aDamagedValuesFileIsRefusedWhole()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("bad.tsv"));
        QVERIFY(TestFiles::write(path, content));
        // The list starts with one entry, id 7, so the checks below show that a refused read
        // neither clears nor extends what the caller holds.
        QList<SongValues> read{{7, 1, 1, 1, 1}};
        QVERIFY(!SongValuesFile::read(path, &read));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().id, 7);
        QVERIFY(!SongValuesFile::read(m_dir.filePath(QStringLiteral("missing.tsv")), &read));
    }
};

QTEST_GUILESS_MAIN(TestRetrainCheck)
#include "tst_retraincheck.moc"
