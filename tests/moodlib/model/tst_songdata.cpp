/*
 * Pins down the text format that SaveSongData writes and LoadSongData reads back: line order,
 * number precision, treatment of malformed files and the debug lines printed on the way. Most
 * tests save or write a small file in a shared temporary directory, load it and compare fields.
 * Each test uses its own file names, so they do not depend on each other's files. They do share
 * the debug switch, which the first test must find untouched and the rejection test needs switched
 * on.
 */
#include "CapturedFd.h"
#include "CommaLocale.h"
#include "MoodExtractor.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

// Sets every field, with nFeatures equal to the length of each vector, as loading relies on that
// count. The fractional values fit in six significant digits, so a round trip gives them back
// exactly, and 1e-07 brings in exponent notation. The spaces in the name show that it is read as a
// whole line, not as one token.
song_data windowedRecord()
{
    song_data r;
    r.song = "My Song - live at the hall.mp3";
    r.windowed = 1;
    r.samples = 26460000;
    r.rate = 44100;
    r.slice = 16384;
    r.nFeatures = 3;
    r.annotations = {0.5, -0.25};
    r.vectors = {{1.5, -2, 120}, {0, 1e-07, 119.5}, {3.25, 4, 118}};
    return r;
}

std::string str(const QString& s)
{
    return s.toStdString();
}

} // namespace

class TestSongData : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    // Must run first: nothing has called setDebug yet in this process.
    void debugLinesAreOnWhenTheLibraryLoads()
    {
        song_data r = windowedRecord();
        CapturedFd out(STDOUT_FILENO);
        QCOMPARE(MoodExtractor::SaveSongData(r, str(path("first.dat"))), 1);
        // The whole capture is compared, so a second printed line would fail as well.
        QCOMPARE(out.take(), "[DEBUG] MoodExtractor::SaveSongData(): filename = " +
                                 path("first.dat").toUtf8() + "\n");
    }

    void setDebugSilencesDebugLines()
    {
        song_data r = windowedRecord();
        MoodExtractor::setDebug(false);
        CapturedFd out(STDOUT_FILENO);
        MoodExtractor::SaveSongData(r, str(path("quiet.dat")));
        MoodExtractor::LoadSongData(r, str(path("quiet.dat")));
        // The missing file takes the failure path, which has a debug line of its own to silence.
        MoodExtractor::LoadSongData(r, str(path("missing.dat")));
        const QByteArray printed = out.take();
        // Switched back on before the check, because a failing QVERIFY2 returns at once and later
        // tests expect debug lines.
        MoodExtractor::setDebug(true);
        QVERIFY2(printed.isEmpty(), printed.constData());
    }

    void addAddsAndNothingElse() { QCOMPARE(MoodExtractor::Add(1.5, 2.25), 3.75); }

    // The lines are name, windowed, samples, rate, slice, feature count, annotation count, vector
    // count, then one line per vector. With no annotations there is no annotation line, which
    // makes eight lines plus one vector.
    void wholeSongRecordGivesNineLines()
    {
        song_data r;
        r.song = "track.mp3";
        r.samples = 1323000;
        r.rate = 44100;
        r.slice = 2583;
        r.nFeatures = 3;
        r.vectors = {{0.25, -1.5, 96}};
        QCOMPARE(MoodExtractor::SaveSongData(r, str(path("whole.dat"))), 1);
        QCOMPARE(TestFiles::read(path("whole.dat")),
                 QByteArray("track.mp3\n0\n1323000\n44100\n2583\n3\n0\n1\n0.25 -1.5 96 \n"));
    }

    void annotationsAndEmptyVectorsHaveTheirLines()
    {
        song_data r;
        r.song = "a";
        r.windowed = 1;
        r.nFeatures = 0;
        r.annotations = {0.5, -0.5};
        r.vectors = {{}, {}};
        MoodExtractor::SaveSongData(r, str(path("annotated.dat")));
        // The annotation values stand between their count and the vector count. Each value is
        // followed by a space, the last one too, and each empty vector still gets an empty line.
        QCOMPARE(TestFiles::read(path("annotated.dat")),
                 QByteArray("a\n1\n0\n0\n0\n0\n2\n0.5 -0.5 \n2\n\n\n"));
    }

    void roundTripKeepsEveryField()
    {
        song_data saved = windowedRecord();
        QCOMPARE(MoodExtractor::SaveSongData(saved, str(path("round.dat"))), 1);
        song_data loaded;
        QCOMPARE(MoodExtractor::LoadSongData(loaded, str(path("round.dat"))), 1);
        QCOMPARE(loaded.song, saved.song);
        QCOMPARE(loaded.windowed, 1);
        QCOMPARE(loaded.samples, saved.samples);
        QCOMPARE(loaded.rate, saved.rate);
        QCOMPARE(loaded.slice, saved.slice);
        QCOMPARE(loaded.nFeatures, 3);
        QCOMPARE(loaded.annotations, saved.annotations);
        QCOMPARE(loaded.vectors, saved.vectors);
    }

    // Saving rounds: 44100.123456 comes back as 44100.1. Anything that needs more digits must not
    // depend on a reloaded record.
    void valuesKeepSixSignificantDigits()
    {
        song_data r;
        r.song = "precise";
        r.rate = 44100.123456;
        r.nFeatures = 4;
        r.vectors = {{0.123456789, 123456789.0, -0.000123456789, 2.0 / 3.0}};
        MoodExtractor::SaveSongData(r, str(path("precise.dat")));
        // The leading newline ties the match to the complete last line.
        QVERIFY(TestFiles::read(path("precise.dat"))
                    .endsWith("\n0.123457 1.23457e+08 -0.000123457 0.666667 \n"));
        song_data back;
        QCOMPARE(MoodExtractor::LoadSongData(back, str(path("precise.dat"))), 1);
        QCOMPARE(back.rate, 44100.1);
        // Vectors are compared with ==, so the parsed numbers must be the very doubles these
        // literals give.
        QCOMPARE(back.vectors.at(0),
                 (std::vector<double>{0.123457, 1.23457e+08, -0.000123457, 0.666667}));
    }

    void valuesPerVectorComeFromTheFeatureCount()
    {
        // Two features and two vectors are announced, then the values 1 2, 3 and 4 on three lines.
        // Line breaks carry no meaning here: the first two values form one vector, the next two
        // the other.
        QVERIFY(TestFiles::write(path("reflowed.dat"), "n\n1\n10\n8000\n4\n2\n0\n2\n1 2\n3\n4\n"));
        song_data r;
        QCOMPARE(MoodExtractor::LoadSongData(r, str(path("reflowed.dat"))), 1);
        QCOMPARE(r.vectors, (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
    }

    // Seven values after the name are the least a record can have; six are rejected below. The
    // vector set beforehand shows that loading replaces old vectors.
    void sevenTokensLoadAsRecordWithoutVectors()
    {
        QVERIFY(TestFiles::write(path("seven.dat"), "bare\n0\n0\n0\n0\n0\n0\n0\n"));
        song_data r;
        r.vectors = {{9}};
        QCOMPARE(MoodExtractor::LoadSongData(r, str(path("seven.dat"))), 1);
        QCOMPARE(r.song, std::string("bare"));
        QVERIFY(r.vectors.empty());
        QVERIFY(r.annotations.empty());
    }

    // Unlike vectors, annotations are added to those already there, so a caller that reuses a
    // record has to clear them first.
    void loadingAppendsToExistingAnnotations()
    {
        song_data saved = windowedRecord();
        MoodExtractor::SaveSongData(saved, str(path("append.dat")));
        song_data r;
        r.annotations = {9.0};
        QCOMPARE(MoodExtractor::LoadSongData(r, str(path("append.dat"))), 1);
        QCOMPARE(r.annotations, (std::vector<double>{9.0, 0.5, -0.25}));
    }

    void textThatIsNotANumberReadsAsZero()
    {
        // The word still takes up its place: abc becomes 0 and 7 stays the second value.
        QVERIFY(TestFiles::write(path("words.dat"), "w\nzero\n10\n8000\n1\n2\n0\n1\nabc 7\n"));
        song_data r;
        QCOMPARE(MoodExtractor::LoadSongData(r, str(path("words.dat"))), 1);
        QCOMPARE(r.windowed, 0);
        QCOMPARE(r.vectors.at(0), (std::vector<double>{0.0, 7.0}));
    }

    // Fewer than seven values after the name give the "empty" message; counts that are out of
    // range or not met by the values give the "truncated" one. The song column holds the name
    // expected in the record after the failed load.
    void badFilesAreRejectedAndLeaveTheRecord_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<QByteArray>("debugLine");
        const QByteArray empty("MoodExtractor::LoadSongData(): song_data seems empty.");
        const QByteArray cut("MoodExtractor::LoadSongData(): song_data is truncated.");
        const QByteArray full("name\n0\n100\n8000\n0\n2\n2\n0.5 0.5 \n2\n1 2 \n3 4 \n");
        // A null array means that no file is written, while the next row's "" creates a file of
        // zero bytes.
        QTest::newRow("missing file") << QByteArray() << QByteArray() << empty;
        QTest::newRow("empty file") << QByteArray("") << QByteArray() << empty;
        QTest::newRow("name only") << QByteArray("name\n") << QByteArray("name") << empty;
        QTest::newRow("six tokens")
            << QByteArray("name\n0\n1\n2\n3\n4\n5\n") << QByteArray("name") << empty;
        // Every cut of a valid file before its last value is a truncated file.
        for (const int keep : {26, 30, 33, 36}) {
            QTest::addRow("cut after %d bytes", keep)
                << full.left(keep) << QByteArray("name") << cut;
        }
        QTest::newRow("annotation count too large")
            << QByteArray("name\n0\n1\n1\n0\n2\n9\n1 2\n0\n") << QByteArray("name") << cut;
        QTest::newRow("negative annotation count")
            << QByteArray("name\n0\n1\n1\n0\n2\n-1\n0\n") << QByteArray("name") << cut;
        QTest::newRow("negative feature count")
            << QByteArray("name\n0\n1\n1\n0\n-2\n0\n1\n\n") << QByteArray("name") << cut;
        QTest::newRow("negative vector count")
            << QByteArray("name\n0\n1\n1\n0\n2\n0\n-1\n") << QByteArray("name") << cut;
        // Vectors without features use up no values, so running out of input cannot stop this
        // count; it has to be refused on its own.
        QTest::newRow("huge vector count of empty vectors")
            << QByteArray("name\n0\n1\n1\n0\n0\n0\n999999999999\n") << QByteArray("name") << cut;
        // Counts past their type's range are as good as garbage (atoi's result is undefined).
        QTest::newRow("windowed beyond int")
            << QByteArray("name\n99999999999\n1\n1\n0\n2\n0\n0\n") << QByteArray("name") << cut;
        QTest::newRow("samples beyond long")
            << QByteArray("name\n0\n99999999999999999999\n1\n0\n2\n0\n0\n") << QByteArray("name")
            << cut;
        // This is 2^32 + 2, which would look like a valid count of 2 if cut to 32 bits. The vector
        // count in the next row, 2^32 + 1, would become 1.
        QTest::newRow("feature count beyond int")
            << QByteArray("name\n0\n1\n1\n0\n4294967298\n0\n0\n") << QByteArray("name") << cut;
        QTest::newRow("vector count beyond int")
            << QByteArray("name\n0\n1\n1\n0\n0\n0\n4294967297\n") << QByteArray("name") << cut;
        // Announces 2e9 times 2e9 values, a product far beyond 32 bits, and supplies a single one.
        QTest::newRow("huge feature count")
            << QByteArray("name\n0\n1\n1\n0\n2000000000\n0\n2000000000\n1\n") << QByteArray("name")
            << cut;
    }
    void badFilesAreRejectedAndLeaveTheRecord()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, song);
        QFETCH(QByteArray, debugLine);
        const QString file = path("bad.dat");
        // Every row uses the same file name, so the file left by the row before has to go, or the
        // missing-file row could find one.
        QFile::remove(file);
        if (!content.isNull())
            QVERIFY(TestFiles::write(file, content));

        song_data r = windowedRecord();
        const song_data before = r;
        CapturedFd out(STDOUT_FILENO);
        const int result = MoodExtractor::LoadSongData(r, str(file));
        const QByteArray printed = out.take();
        QCOMPARE(result, -1);
        // Only the end is compared, since the file name line may be printed first.
        QVERIFY2(printed.endsWith("[DEBUG] " + debugLine + "\n"), printed.constData());
        // The name is replaced even when the load fails, by an empty one if there is no first
        // line. The fields compared below must keep their old values.
        QCOMPARE(r.song, song.toStdString());
        QCOMPARE(r.windowed, before.windowed);
        QCOMPARE(r.samples, before.samples);
        QCOMPARE(r.nFeatures, before.nFeatures);
        QCOMPARE(r.annotations, before.annotations);
        QCOMPARE(r.vectors, before.vectors);
    }

    // Names of more than 255 characters must come back uncut, and UTF-8 names byte for byte.
    void longAndNonAsciiNamesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("255 characters") << QByteArray(255, 'a');
        QTest::newRow("300 characters") << QByteArray(300, 'b') + ".mp3";
        QTest::newRow("4000 characters") << QByteArray(4000, 'c');
        QTest::newRow("non-ASCII") << QByteArray("Canci\xc3\xb3n \xe9\x9b\xa8 - \xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f.mp3");
    }
    void longAndNonAsciiNamesRoundTrip()
    {
        QFETCH(QByteArray, name);
        song_data saved = windowedRecord();
        saved.song = name.toStdString();
        QCOMPARE(MoodExtractor::SaveSongData(saved, str(path("named.dat"))), 1);
        song_data loaded;
        QCOMPARE(MoodExtractor::LoadSongData(loaded, str(path("named.dat"))), 1);
        QCOMPARE(loaded.song, saved.song);
        QCOMPARE(loaded.vectors, saved.vectors);
    }

    // A Qt host adopts the user's locale; the cache must not follow it.
    void cacheFilesIgnoreACommaDecimalLocale()
    {
        // Stays in scope for both the save and the load, so writing and parsing are each tried
        // under the comma locale.
        CommaLocale comma;
        QVERIFY2(comma.active(), "no comma-decimal locale: run scripts/install-deps.sh");
        song_data saved = windowedRecord();
        saved.rate = 22050.5;
        saved.vectors = {{0.25, 1234.5, -0.125}};
        QCOMPARE(MoodExtractor::SaveSongData(saved, str(path("comma.dat"))), 1);
        const QByteArray text = TestFiles::read(path("comma.dat"));
        // No comma may appear at all, neither as decimal sign nor as grouping in 1234.5. The name
        // in the record has none either.
        QVERIFY2(text.contains("0.25 1234.5 -0.125 \n") && !text.contains(','), text.constData());
        song_data loaded;
        QCOMPARE(MoodExtractor::LoadSongData(loaded, str(path("comma.dat"))), 1);
        QCOMPARE(loaded.rate, 22050.5);
        QCOMPARE(loaded.annotations, saved.annotations);
        QCOMPARE(loaded.vectors, saved.vectors);
    }

    // Without truncation the tail of the longer record would follow the eight lines of the short
    // one.
    void saveTruncatesAnOlderLongerFile()
    {
        song_data big = windowedRecord();
        MoodExtractor::SaveSongData(big, str(path("reuse.dat")));
        song_data small;
        small.song = "small";
        MoodExtractor::SaveSongData(small, str(path("reuse.dat")));
        QCOMPARE(TestFiles::read(path("reuse.dat")), QByteArray("small\n0\n0\n0\n0\n0\n0\n0\n"));
    }

    void saveReportsAFileThatCannotBeWritten()
    {
        song_data r = windowedRecord();
        // The parent folders do not exist. Saving must return -1 and not create them.
        const QString file = path("no/such/folder/x.dat");
        QCOMPARE(MoodExtractor::SaveSongData(r, str(file)), -1);
        QVERIFY(!QFile::exists(file));
    }
};

// Qt Test runs the slots in the order they are declared, which is what puts the debug default test
// first.
QTEST_GUILESS_MAIN(TestSongData)
#include "tst_songdata.moc"
