/*
 * Checks the min/max table that scales features to (x - min) / (max - min), one entry per column.
 * compute() fills the table from records, apply() and normalize() use it, and write() and read()
 * carry it through a tab-separated text file of name, minimum and maximum. The table lives in the
 * process-wide LibraryState, so init() empties it before each test, and within a test each call
 * sees what the one before it left.
 */
#include "CapturedFd.h"
#include "CommaLocale.h"
#include "model/LibraryState.h"
#include "model/NormalizationTable.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Sentio::LibraryState;
using Sentio::NormalizationTable;
using Sentio::song_data;

namespace {

song_data record(std::vector<std::vector<double>> vectors, int windowed = 0)
{
    song_data r;
    r.windowed = windowed;
    // Read before the vectors are moved away below. The empty case is needed because some tests
    // pass no vectors, and front() on an empty list is undefined.
    r.nFeatures = vectors.empty() ? 0 : int(vectors.front().size());
    r.vectors = std::move(vectors);
    return r;
}

} // namespace

class TestNormalization : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::string path(const char* name) const
    {
        return m_dir.filePath(QLatin1String(name)).toStdString();
    }

private slots:
    // Qt Test runs init() before every test function and every data row, so no test depends on a
    // table left by another.
    void init()
    {
        LibraryState& s = LibraryState::instance();
        s.featureNames.clear();
        s.featureMin.clear();
        s.featureMax.clear();
        s.tableKind = -1;
        s.debugEnabled = false;
    }

    void formulaFollowsItsTests_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("middle") << 3.0 << 0.5;
        QTest::newRow("minimum") << 2.0 << 0.0;
        QTest::newRow("maximum") << 4.0 << 1.0;
        QTest::newRow("above, not clipped") << 5.0 << 1.5;
        QTest::newRow("below, not clipped") << 1.0 << -0.5;
    }
    void formulaFollowsItsTests()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // Column 0 holds 2, 4 and 3 across two records, so its range is 2 to 4: 3 gives (3 - 2) /
        // (4 - 2) = 0.5, and 5 gives 1.5. Column 1 is 7 throughout, where the formula would divide
        // by zero.
        NormalizationTable::compute({record({{2.0, 7.0}}), record({{4.0, 7.0}, {3.0, 7.0}})});
        QCOMPARE(NormalizationTable::normalize(x, 0), expected);
        // One value everywhere: every input maps to that value.
        QCOMPARE(NormalizationTable::normalize(x, 1), 7.0);
        // No table entry: the value stays.
        QCOMPARE(NormalizationTable::normalize(x, 2), x);
    }

    void applyNormalizesEveryVector()
    {
        std::vector<song_data> songs = {record({{0.0, 10.0}, {4.0, 20.0}}), record({{2.0, 15.0}})};
        NormalizationTable::compute(songs);
        // Changes the records in place. The ranges are 0 to 4 and 10 to 20 over both songs, so {2,
        // 15} becomes {0.5, 0.5}.
        NormalizationTable::apply(songs);
        QCOMPARE(songs[0].vectors, (std::vector<std::vector<double>>{{0.0, 0.0}, {1.0, 1.0}}));
        QCOMPARE(songs[1].vectors, (std::vector<std::vector<double>>{{0.5, 0.5}}));
    }

    void recordsOfOtherLengthsStayInsideTheTable()
    {
        song_data longer = record({{1.0, 2.0, 3.0, 4.0}});
        longer.nFeatures = 4;
        song_data shorter = record({{5.0}});
        // The first record sets the table's width, here two columns. From the longer record only 1
        // and 2 count, and the shorter one adds its 5 to column 0 alone, so the maxima are 5 and
        // 2.
        NormalizationTable::compute({record({{0.0, 0.0}}), longer, shorter});
        const LibraryState& s = LibraryState::instance();
        QCOMPARE(s.featureMin, (std::vector<double>{0.0, 0.0}));
        QCOMPARE(s.featureMax, (std::vector<double>{5.0, 2.0}));
    }

    void emptyListLeavesTheTable()
    {
        NormalizationTable::compute({record({{1.0}}), record({{3.0}})});
        // An empty list must return early and leave the range 1 to 3 in place.
        NormalizationTable::compute({});
        QCOMPARE(LibraryState::instance().featureMax, std::vector<double>{3.0});
    }

    void writeThenReadRestoresTheTable()
    {
        LibraryState& s = LibraryState::instance();
        // The file keeps six significant digits, so 0.123456789 is written as 0.123457 and the
        // table read back holds the rounded number, not the computed one.
        NormalizationTable::compute({record({{0.123456789, -1e-7}}), record({{2.5, 1e6}})});
        s.featureNames = {"Mean_Centroid", "Tempo"};
        QVERIFY(NormalizationTable::write(path("table.dat")));
        QCOMPARE(TestFiles::read(QString::fromStdString(path("table.dat"))),
                 QByteArray("Mean_Centroid\t0.123457\t2.5\nTempo\t-1e-07\t1e+06\n"));
        // Cleared so that the names compared below can only have come from the file.
        s.featureNames.clear();
        QVERIFY(NormalizationTable::read(path("table.dat"), 0));
        QCOMPARE(s.featureNames, (std::vector<std::string>{"Mean_Centroid", "Tempo"}));
        QCOMPARE(s.featureMin, (std::vector<double>{0.123457, -1e-07}));
        QCOMPARE(s.featureMax, (std::vector<double>{2.5, 1e6}));
    }

    // A Qt host adopts the user's locale; the table must not follow it.
    void tablesIgnoreACommaDecimalLocale()
    {
        // Created first, so that computing, writing and reading all run under the comma locale. A
        // system without such a locale fails the test, since passing would prove nothing.
        CommaLocale comma;
        QVERIFY2(comma.active(), "no comma-decimal locale: run scripts/install-deps.sh");
        LibraryState& s = LibraryState::instance();
        NormalizationTable::compute({record({{0.25, 1234.5}}), record({{0.75, 2e-5}})});
        s.featureNames = {"Mean_Centroid", "Tempo"};
        QVERIFY(NormalizationTable::write(path("comma.dat")));
        QCOMPARE(TestFiles::read(QString::fromStdString(path("comma.dat"))),
                 QByteArray("Mean_Centroid\t0.25\t0.75\nTempo\t2e-05\t1234.5\n"));
        QVERIFY(NormalizationTable::read(path("comma.dat"), 0));
        QCOMPARE(s.featureMin, (std::vector<double>{0.25, 2e-5}));
        QCOMPARE(s.featureMax, (std::vector<double>{0.75, 1234.5}));
        // (0.5 - 0.25) / (0.75 - 0.25) = 0.5, which needs the fractions of both limits. Parsing
        // that stopped at the point would read both as 0.
        QCOMPARE(NormalizationTable::normalize(0.5, 0), 0.5);
    }

    void tableWithoutExtractionNamesGetsTheLayoutNames()
    {
        // A width of 133 is the known feature layout and gets its names. The two-column table
        // further down matches no layout and gets numbered names, which also shows that the first
        // table's names are not carried over.
        std::vector<double> v(133, 1.0);
        NormalizationTable::compute({record({v})});
        QVERIFY(NormalizationTable::write(path("layout.dat")));
        const QList<QByteArray> lines =
            TestFiles::read(QString::fromStdString(path("layout.dat"))).split('\n');
        QCOMPARE(lines.size(), 134); // 133 lines and the empty rest after the last newline
        QVERIFY(lines.first().startsWith("Mean_ZeroCrossings\t"));
        QVERIFY(lines.at(132).startsWith("Tempo\t"));

        NormalizationTable::compute({record({{1.0, 2.0}})});
        QVERIFY(NormalizationTable::write(path("odd.dat")));
        QCOMPARE(TestFiles::read(QString::fromStdString(path("odd.dat"))),
                 QByteArray("Feature0\t1\t1\nFeature1\t2\t2\n"));
    }

    void readTakesWholeTriplesOnly()
    {
        // The last line has a name and a minimum but no maximum. It is dropped whole, so names,
        // minima and maxima keep the same length.
        QVERIFY(TestFiles::write(QString::fromStdString(path("ragged.dat")),
                                 "A\t1\t2\nB\t3\t4\nC\t5\n"));
        QVERIFY(NormalizationTable::read(path("ragged.dat"), 1));
        const LibraryState& s = LibraryState::instance();
        QCOMPARE(s.featureNames, (std::vector<std::string>{"A", "B"}));
        QCOMPARE(s.featureMax, (std::vector<double>{2.0, 4.0}));
    }

    void missingFileFailsLoudlyAndEmptiesTheTable()
    {
        // Fills the table first, so that finding it empty afterwards shows that the failed read
        // cleared it.
        NormalizationTable::compute({record({{1.0}})});
        CapturedFd out(STDOUT_FILENO);
        QVERIFY(!NormalizationTable::read(path("none.dat"), 0));
        QCOMPARE(out.take(), QByteArray("error opening file\n")); // whatever the debug flag
        QVERIFY(LibraryState::instance().featureMin.empty());
        // With an empty table normalize() has no entry for column 0 and returns its input.
        QCOMPARE(NormalizationTable::normalize(42.0, 0), 42.0);
    }

    void fileFollowsTheRecordKind()
    {
        // Both paths are relative, so the table that gets used depends on the process's current
        // directory.
        QCOMPARE(NormalizationTable::fileFor(record({}, 0)),
                 std::string("./resources/mer_data/norm.dat"));
        QCOMPARE(NormalizationTable::fileFor(record({}, 1)),
                 std::string("./resources/mer_data/norm_tracking.dat"));
    }
};

QTEST_GUILESS_MAIN(TestNormalization)
#include "tst_normalization.moc"
