/*
 * Checks the tables and models in the resources folder against the feature layout the extractor
 * reports, then runs rendered clips through extraction, normalization and prediction. The layout
 * tests read the folder directly and get the expected names from layoutNames. The prediction test
 * uses relative paths, so initTestCase first copies the folder into a temporary directory and
 * makes that the working directory. Every value it compares comes from normalized records.
 */
#include "MoodExtractor.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

// The trailing slash matters, because file names are appended to this string directly.
const QString kShipped = QStringLiteral(AFFECTUNE_RESOURCES_DIR "/mer_data/");

// An unreadable file gives an empty list, which the callers' row checks then report. Empty lines
// are dropped, so a final newline adds no row.
QStringList lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The mode is passed to an extraction over no files, and only then are the names read. Keep that
// order, since FeatureNames itself takes no mode.
std::vector<std::string> layoutNames(bool wholeSong)
{
    std::vector<song_data> none;
    MoodExtractor::ExtractFeatures({}, none, wholeSong, 1);
    return MoodExtractor::FeatureNames();
}

// An empty vector gives 0 instead of a division by zero.
double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0.0 : s / v.size();
}

} // namespace

class TestShipped : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        MoodExtractor::setDebug(false);
        // The programs' working tree: a copy of the shipped tables and models.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("resources/mer_data")));
        // Names come without their folder, so both sides of the copy put it back. Subfolders are
        // not copied.
        for (const QString& name : QDir(kShipped).entryList(QDir::Files))
            QVERIFY(QFile::copy(kShipped + name,
                                m_dir.filePath(QStringLiteral("resources/mer_data/") + name)));
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void tablesFitTheExtractorsLayout_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("wholeSong");
        QTest::newRow("norm.dat") << QStringLiteral("norm.dat") << true;
        QTest::newRow("norm_tracking.dat") << QStringLiteral("norm_tracking.dat") << false;
    }
    void tablesFitTheExtractorsLayout()
    {
        QFETCH(QString, table);
        QFETCH(bool, wholeSong);
        const std::vector<std::string> names = layoutNames(wholeSong);
        const QStringList rows = lines(kShipped + table);
        QCOMPARE(rows.size(), int(names.size()));
        // Row i belongs to feature i, so a table with the right names in another order fails too.
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList fields = rows[i].split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0].toStdString(), names[std::size_t(i)]);
            // Equal bounds are allowed, as for a feature that never varies.
            QVERIFY2(fields[1].toDouble() <= fields[2].toDouble(), qPrintable(rows[i]));
        }
    }

    void modelsFitTheExtractorsLayout_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("wholeSong");
        for (const char* name : {"default_arousal_model.svm", "default_valence_model.svm",
                                 "arousal_model.svm", "valence_model.svm"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        QTest::newRow("arousal_tracking.svm") << QStringLiteral("arousal_tracking.svm") << false;
        QTest::newRow("valence_tracking.svm") << QStringLiteral("valence_tracking.svm") << false;
    }
    void modelsFitTheExtractorsLayout()
    {
        QFETCH(QString, model);
        QFETCH(bool, wholeSong);
        const int k = int(layoutNames(wholeSong).size());
        const QStringList rows = lines(kShipped + model);
        // This also guards rows[0] below: a missing model gives no rows, and the test stops here.
        QVERIFY2(rows.size() > 10, qPrintable(model));
        QCOMPARE(rows[0], QStringLiteral("svm_type epsilon_svr"));
        const QRegularExpression gamma(QStringLiteral("^gamma (.+)$"));
        double g = 0;
        int highest = 0;
        bool inVectors = false;
        // The leading space keeps the coefficient that opens a vector row from matching. In "0.5
        // 1:0.2 12:0.7" the captures are 1 and 12.
        const QRegularExpression index(QStringLiteral(" (\\d+):"));
        for (const QString& row : rows) {
            const QRegularExpressionMatch m = gamma.match(row);
            if (m.hasMatch())
                g = m.captured(1).toDouble();
            if (inVectors)
                for (auto it = index.globalMatch(row); it.hasNext();)
                    highest = std::max(highest, it.next().captured(1).toInt());
            // Set after the row has been scanned, so neither the header nor the SV line itself is
            // searched for indices.
            inVectors = inVectors || row == QLatin1String("SV");
        }
        // libsvm's default gamma is one over the feature count, which reveals the count a model
        // was trained with. For 200 features gamma is 0.005 and the product 1. Against a layout of
        // 201 the product would be 1.005, far outside the tolerance.
        QVERIFY2(std::abs(g * k - 1.0) < 1e-4,
                 qPrintable(QStringLiteral("gamma %1 for %2 features").arg(g).arg(k)));
        // Sparse vectors may leave features out, so the highest index can be below k but never
        // above it. The lower bound also fails a model in which no vector row was found, where
        // highest stays 0.
        QVERIFY(highest <= k);
        QVERIFY(highest > k / 2);
    }

    // Compared through lines, so blank lines do not count as a difference.
    void userModelsStartAsTheFactoryOnes()
    {
        QCOMPARE(lines(kShipped + QStringLiteral("arousal_model.svm")),
                 lines(kShipped + QStringLiteral("default_arousal_model.svm")));
        QCOMPARE(lines(kShipped + QStringLiteral("valence_model.svm")),
                 lines(kShipped + QStringLiteral("default_valence_model.svm")));
    }

    // Rendered designed clips, fast, loud, staccato, dense and drummed against
    // slow, soft, legato, sparse and bare, with the same melody and chords.
    // The renders vary a little from run to run (the synthesizer dithers), so
    // the margins leave room for a few hundredths.
    void livelyMusicGetsHigherArousalThanCalmMusic_data()
    {
        QTest::addColumn<int>("program");
        QTest::newRow("piano") << 0;
        // The number selects the clips by name: 48 reads lively_p48.mp3 and calm_p48.mp3.
        QTest::newRow("strings") << 48;
    }
    void livelyMusicGetsHigherArousalThanCalmMusic()
    {
        QFETCH(int, program);
        const QString dir = QStringLiteral(SHIPPED_MUSIC_DIR "/");
        // Lively comes first and calm second; the checks below rely on these positions.
        const std::vector<std::string> files = {
            (dir + QStringLiteral("lively_p%1.mp3").arg(program)).toStdString(),
            (dir + QStringLiteral("calm_p%1.mp3").arg(program)).toStdString()};

        std::vector<song_data> songs;
        MoodExtractor::ExtractFeatures(files, songs, true, 1);
        QCOMPARE(int(songs.size()), 2);
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, false), 1);
        std::vector<double> arousal;
        QCOMPARE(MoodExtractor::PredictSongValue("./resources/mer_data/arousal_model.svm", songs,
                                                 arousal),
                 1);
        qInfo("whole-song arousal: lively %g, calm %g", arousal[0], arousal[1]);
        // The margin is absolute: 0.35 against 0.2 passes, 0.25 against 0.2 does not.
        QVERIFY2(arousal[0] > arousal[1] + 0.1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(arousal[0]).arg(arousal[1])));

        std::vector<song_data> windows;
        MoodExtractor::ExtractFeatures(files, windows, false, 1);
        QCOMPARE(int(windows.size()), 2);
        QCOMPARE(MoodExtractor::NormalizeFeatures(windows, false), 1);
        // Each record is predicted alone, so its values land in a vector of their own and can be
        // averaged per clip.
        std::vector<double> lively, calm;
        QCOMPARE(MoodExtractor::PredictSongValue("./resources/mer_data/arousal_tracking.svm",
                                                 {windows[0]}, lively),
                 1);
        QCOMPARE(MoodExtractor::PredictSongValue("./resources/mer_data/arousal_tracking.svm",
                                                 {windows[1]}, calm),
                 1);
        qInfo("tracking arousal: lively %g, calm %g", mean(lively), mean(calm));
        QVERIFY2(mean(lively) > mean(calm) + 0.1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(mean(lively)).arg(mean(calm))));
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestShipped)
#include "tst_shipped.moc"
