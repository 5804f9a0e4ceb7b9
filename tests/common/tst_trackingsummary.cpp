/*
 * Follows a song's mood stretches through their whole life: fromWindows joins analysis windows,
 * format turns the summary into text, write and read move it to and from disk by id, and parse
 * accepts or refuses it. The parse rows are made mainly by altering one valid text, so each shows
 * a single rule of the layout. All file access uses relative paths, which is why the tests share a
 * temporary working directory.
 */
#include "LogCapture.h"
#include "TestFiles.h"
#include "TrackingSummary.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A valid file of two stretches over ten seconds.
const QByteArray kGood = "affectune-moodtrack 1\n"
                         "windows 4 0.25 -0.125\n"
                         "columns 43 425\n"
                         "stretches 2\n"
                         "0 5 1 0.5 0.25\n"
                         "5 10 3 -0.5 -0.75\n";

// Edits a copy, so kGood stays the same for the other rows. QByteArray::replace leaves the text
// alone when nothing matches, so a pattern that no longer occurs in kGood yields a valid file, and
// a refusal row built on it fails.
QByteArray replaced(const char* from, const char* to)
{
    return QByteArray(kGood).replace(from, to);
}

} // namespace

// The stretch file beside every tracking image: how it is cut from the
// windows, written, and read back or refused.
class TestTrackingSummary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // TrackingSummary::filePath gives paths under ./resources, so this keeps the written files
        // inside the temporary folder.
        QVERIFY(QDir::setCurrent(m_work.path()));
    }

    void windowsOfOneQuadrantJoin()
    {
        // Six 2 s windows: quadrants 1, 1, 2, 2, 2, 1.
        const std::vector<double> starts{0, 2, 4, 6, 8, 10};
        const std::vector<double> ends{2, 4, 6, 8, 10, 12};
        const std::vector<std::int8_t> quadrants{1, 1, 2, 2, 2, 1};
        const QVector<double> arousal{0.2, 0.4, 0.1, 0.2, 0.6, 0.9};
        const QVector<double> valence{0.5, 0.1, -0.3, -0.6, -0.9, 0.3};
        const TrackingSummary s =
            TrackingSummary::fromWindows(starts, ends, quadrants, arousal, valence);
        QCOMPARE(s.windows, 6);
        // The song's means run over all six windows, not over the three stretches: arousal adds up
        // to 2.4 and gives 0.4, valence adds up to -0.9 and gives -0.15.
        QCOMPARE(s.meanArousal, 2.4 / 6);
        QCOMPARE(s.meanValence, -0.9 / 6);
        QCOMPARE(s.stretches.size(), 3);
        // Start, end, quadrant, mean arousal and mean valence of each stretch. The second joins
        // windows 3 to 5: it runs from 4 to 10, with arousal (0.1 + 0.2 + 0.6) / 3 = 0.3 and
        // valence (-0.3 - 0.6 - 0.9) / 3 = -0.6. The last window is quadrant 1 again but does not
        // touch the first stretch, so it stays a stretch of its own.
        const double expected[3][5] = {
            {0, 4, 1, 0.3, 0.3}, {4, 10, 2, 0.3, -0.6}, {10, 12, 1, 0.9, 0.3}};
        for (int k = 0; k < 3; ++k) {
            const TrackingSummary::Stretch& got = s.stretches[k];
            QCOMPARE(got.start, expected[k][0]);
            QCOMPARE(got.end, expected[k][1]);
            QCOMPARE(got.quadrant, int(expected[k][2]));
            // The means come from sums of rounded doubles, hence a tolerance in place of equality.
            QVERIFY(qAbs(got.arousal - expected[k][3]) < 1e-12);
            QVERIFY(qAbs(got.valence - expected[k][4]) < 1e-12);
        }
    }

    void mismatchedWindowsGiveNothing()
    {
        // Valence has one value where the other lists have two; the result is an empty summary,
        // not one cut to the shortest list.
        const TrackingSummary s =
            TrackingSummary::fromWindows({0, 1}, {1, 2}, {1, 1}, {0.1, 0.2}, {0.3});
        QCOMPARE(s.windows, 0);
        QVERIFY(s.stretches.isEmpty());
    }

    void readsBackWhatItWrote()
    {
        TrackingSummary s;
        s.windows = 3;
        // Thirds and sevenths have no finite decimal form, so a writer that kept only a few digits
        // would change these values on the way back.
        s.meanArousal = 1.0 / 3;
        s.meanValence = -2.0 / 7;
        s.startColumn = 4;
        s.endColumn = 380;
        s.stretches = {{0.0, 1.0 / 3, 4, 0.1, 0.7}, {1.0 / 3, 14.2, 2, 0.30000000000000004, -1e-9}};
        TrackingSummary back;
        QString why;
        QVERIFY2(TrackingSummary::parse(s.format(), back, &why), qPrintable(why));
        QCOMPARE(back.format(), s.format());
        QCOMPARE(back.meanValence, s.meanValence);
        QCOMPARE(back.stretches[1].arousal, 0.30000000000000004);
        QCOMPARE(back.startColumn, 4);
        QCOMPARE(back.endColumn, 380);
    }

    void malformedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no last line end") << kGood.left(kGood.size() - 1);
        QTest::newRow("other layout") << replaced("moodtrack 1", "moodtrack 2");
        QTest::newRow("windows missing") << replaced("windows 4 0.25 -0.125\n", "");
        QTest::newRow("no windows") << replaced("windows 4", "windows 0");
        QTest::newRow("negative windows") << replaced("windows 4", "windows -4");
        QTest::newRow("windows field short") << replaced(" -0.125\n", "\n");
        QTest::newRow("mean not a number") << replaced("0.25 -0.125", "nan -0.125");
        QTest::newRow("mean infinite") << replaced("0.25 -0.125", "inf -0.125");
        QTest::newRow("comma decimal") << replaced("0.25 -0.125", "0,25 -0.125");
        // One past the accepted 16777216. The next row is one past the largest int, so it must be
        // refused rather than wrap to a negative count.
        QTest::newRow("windows past the bound") << replaced("windows 4", "windows 16777217");
        QTest::newRow("windows past int") << replaced("windows 4", "windows 2147483648");
        QTest::newRow("columns missing") << replaced("columns 43 425\n", "");
        QTest::newRow("columns after the stretches line")
            << replaced("columns 43 425\nstretches 2\n", "stretches 2\ncolumns 43 425\n");
        QTest::newRow("columns reversed") << replaced("columns 43 425", "columns 425 43");
        // The end column must be greater than the start column, so equal columns are refused like
        // reversed ones.
        QTest::newRow("columns equal") << replaced("columns 43 425", "columns 43 43");
        QTest::newRow("negative column") << replaced("columns 43 425", "columns -1 425");
        QTest::newRow("column not whole") << replaced("columns 43 425", "columns 43 425.5");
        QTest::newRow("column past the bound") << replaced("columns 43 425", "columns 43 65537");
        QTest::newRow("columns field short") << replaced("columns 43 425", "columns 43");
        // A stretch covers at least one window, so four windows cannot give five stretches.
        QTest::newRow("more stretches than windows") << replaced("stretches 2", "stretches 5");
        // Raising both counts keeps stretches from exceeding windows, so that comparison alone
        // would let this text through although only two stretch lines follow.
        QTest::newRow("stretches at the largest int")
            << replaced("windows 4", "windows 2147483647")
                   .replace("stretches 2", "stretches 2147483647");
        // Three stretches would be possible with four windows; here the count disagrees with the
        // two lines that follow.
        QTest::newRow("fewer lines than stretches") << replaced("stretches 2", "stretches 3");
        QTest::newRow("more lines than stretches") << replaced("stretches 2", "stretches 1");
        QTest::newRow("no stretches")
            << replaced("stretches 2\n0 5 1 0.5 0.25\n5 10 3 -0.5 -0.75\n", "stretches 0\n");
        QTest::newRow("quadrant 0") << replaced("5 10 3", "5 10 0");
        QTest::newRow("quadrant 5") << replaced("5 10 3", "5 10 5");
        QTest::newRow("quadrant not whole") << replaced("5 10 3", "5 10 3.5");
        QTest::newRow("ends before it starts") << replaced("5 10 3", "5 4 3");
        QTest::newRow("empty stretch") << replaced("5 10 3", "5 5 3");
        // The first stretch ends at 5, so one starting at 4 overlaps it. Starting exactly at 5, as
        // in kGood, is allowed.
        QTest::newRow("overlaps the last") << replaced("5 10 3", "4 10 3");
        QTest::newRow("negative start") << replaced("0 5 1", "-1 5 1");
        // A day is 86400 seconds; an end of exactly that is accepted in theLimitsRead.
        QTest::newRow("ends past a day") << replaced("5 10 3", "5 86400.001 3");
        QTest::newRow("far past a day") << replaced("5 10 3", "1e300 1e301 3");
        QTest::newRow("a field too many") << replaced("-0.75\n", "-0.75 1\n");
        QTest::newRow("two blanks") << replaced("5 10 3", "5  10 3");
        QTest::newRow("blank line at end") << kGood + '\n';
        QTest::newRow("carriage returns") << QByteArray(kGood).replace("\n", "\r\n");
        QTest::newRow("nul in a number") << replaced("0.5 0.25", QByteArray("0.5\0 0.25", 9));
    }
    void malformedFilesAreRefused()
    {
        QFETCH(QByteArray, text);
        TrackingSummary out;
        // A marker value: after a refusal it must still be 99 and the stretches still empty, so
        // parse may not leave a half-read summary in out.
        out.windows = 99;
        QString why;
        QVERIFY(!TrackingSummary::parse(text, out, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(out.windows, 99);
        QVERIFY(out.stretches.isEmpty());
    }

    // The bounds themselves are sane values.
    void theLimitsRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a day long") << replaced("5 10 3", "5 86400 3");
        QTest::newRow("most windows") << replaced("windows 4", "windows 16777216");
        QTest::newRow("widest columns") << replaced("columns 43 425", "columns 0 65536");
    }
    void theLimitsRead()
    {
        QFETCH(QByteArray, text);
        TrackingSummary out;
        QString why;
        QVERIFY2(TrackingSummary::parse(text, out, &why), qPrintable(why));
        // Comparing bytes also fixes how numbers are written: 86400 and 16777216 must come back as
        // plain digits, without an exponent.
        QCOMPARE(out.format(), text);
    }

    void theGoodFileReads()
    {
        TrackingSummary out;
        QVERIFY(TrackingSummary::parse(kGood, out));
        QCOMPARE(out.windows, 4);
        QCOMPARE(out.stretches.size(), 2);
        QCOMPARE(out.stretches[1].start, 5.0);
        QCOMPARE(out.stretches[1].quadrant, 3);
        QCOMPARE(out.stretches[1].valence, -0.75);
        QCOMPARE(out.startColumn, 43);
        QCOMPARE(out.endColumn, 425);
    }

    void writtenPrivatelyAndReadById()
    {
        TrackingSummary s;
        QVERIFY(TrackingSummary::parse(kGood, s));
        // This test makes no folder beforehand, so write has to see to resources/moodtrack itself.
        QVERIFY(s.write(41));
        QCOMPARE(TrackingSummary::filePath(41), QStringLiteral("./resources/moodtrack/41.txt"));
        QCOMPARE(TestFiles::read(TrackingSummary::filePath(41)), kGood);
        // The word struct is needed because stat also names the function, which hides the type.
        struct stat st
        {
        };
        QCOMPARE(::stat("resources/moodtrack/41.txt", &st), 0);
        // The mask drops the file type bits that st_mode also holds, leaving read and write for
        // the owner alone.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        // No temporary copy is left beside it.
        QCOMPARE(QDir(QStringLiteral("resources/moodtrack")).entryList(QDir::Files),
                 QStringList{QStringLiteral("41.txt")});
        TrackingSummary back;
        QVERIFY(TrackingSummary::read(41, back));
        QCOMPARE(back.format(), kGood);
    }

    void readingTellsWhyAFileIsIgnored()
    {
        LogCapture log;
        TrackingSummary out;
        QVERIFY(!TrackingSummary::read(404, out)); // none yet: nothing to say
        QVERIFY(log.messages(QStringLiteral("WARN")).isEmpty());
        QVERIFY(TestFiles::write(TrackingSummary::filePath(42), replaced("5 10 3", "5 10 9")));
        QVERIFY(!TrackingSummary::read(42, out));
        // The padding alone is kMaxFileBytes long, so with kGood in front the file exceeds the
        // limit whatever its value.
        QVERIFY(TestFiles::write(TrackingSummary::filePath(43),
                                 kGood + QByteArray(int(TrackingSummary::kMaxFileBytes), 'x')));
        QVERIFY(!TrackingSummary::read(43, out));
        const QStringList warned = log.messages(QStringLiteral("WARN"));
        // One warning each for 42 and 43, in reading order, and none for the missing 404.
        // Stretches are counted from 1 in the message, so the bad second line is "stretch 2".
        QCOMPARE(warned.size(), 2);
        QVERIFY2(warned[0].contains(QStringLiteral("42.txt")) &&
                     warned[0].contains(QStringLiteral("stretch 2")),
                 qPrintable(warned[0]));
        QVERIFY2(warned[1].contains(QStringLiteral("too large")), qPrintable(warned[1]));
    }
};

QTEST_MAIN(TestTrackingSummary)
#include "tst_trackingsummary.moc"
