/*
 * Runs mood tracking on a synthetic song whose character changes halfway, using small models
 * trained on the spot. initTestCase, which Qt Test calls first, writes the clips, trains the
 * arousal and valence models and leaves the song's path in m_song. Each test then wraps that song
 * in a new record and lets a MERhandler predict from it. The model files are shared by the tests,
 * so one that moves a model must put it back.
 */
#include "AudioFixtures.h"
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "MusicInfo.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;
using Sentio::MoodExtractor;

// The generator's analysis with tracking models trained here on two clips.
class TestMERhandler : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_song;

    // The 12.0 matches the two six-second halves written by initTestCase. Each call makes a
    // separate record, so segments set by one test don't reach the next.
    std::unique_ptr<MusicInfo> song() const
    {
        const QString none;
        return std::make_unique<MusicInfo>(3, none, none, none, none, none, m_song, 12.0, 0.0, 0.0);
    }

private slots:
    void initTestCase()
    {
        // Comes first because the relative directory made next, resources/mer_data, must land in
        // the temporary directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QVERIFY(QDir().mkpath(QStringLiteral("resources/mer_data")));
        MoodExtractor::setDebug(false);
        const QString calm = m_dir.filePath(QStringLiteral("calm.wav"));
        const QString lively = m_dir.filePath(QStringLiteral("lively.wav"));
        QVERIFY(writeWav(calm, scaled(harmonicTone(110, 4, 44100, 6.0), 0.1), 44100));
        QVERIFY(writeWav(lively, noise(44100, 6.0, 0.8, 3), 44100));
        const std::vector<std::string> files = {calm.toStdString(), lively.toStdString()};
        // Targets follow the order of files: calm gets arousal -0.5 and lively 0.5. Valence below
        // runs the other way, 0.4 and -0.4, so the two series can't be mistaken for each other.
        QCOMPARE(MoodExtractor::CreateRegressionModel(MERhandler::kArousalTrackingModel, files, {-0.5, 0.5}), 1);
        QCOMPARE(MoodExtractor::CreateRegressionModel(MERhandler::kValenceTrackingModel, files, {0.4, -0.4}), 1);
        m_song = m_dir.filePath(QStringLiteral("song.wav"));
        QVERIFY(writeWav(m_song, concat(scaled(harmonicTone(110, 4, 44100, 6.0), 0.1), noise(44100, 6.0, 0.8, 5)), 44100));
    }

    // The second model reads the first one's extraction: the values are
    // those a fresh extraction gives.
    void bothSeriesComeFromOneExtraction()
    {
        auto record = song();
        // The handler gets a bare pointer; record is declared first and so outlives it.
        MERhandler shared(record.get(), nullptr);
        const auto arousal = shared.runWindowPredict(QLatin1String(MERhandler::kArousalTrackingModel));
        const auto valence = shared.runWindowPredict(QLatin1String(MERhandler::kValenceTrackingModel));
        QVERIFY(arousal && valence);
        MERhandler fresh(record.get(), nullptr);
        const auto alone = fresh.runWindowPredict(QLatin1String(MERhandler::kValenceTrackingModel));
        QVERIFY(alone);
        QCOMPARE(*valence, *alone);
        // One value per 16384-sample window, the last one partial.
        QCOMPARE(arousal->size(), (12 * 44100 + 16383) / 16384);
        // 12 s are 529200 frames, or 32.3 windows, hence 33 values in each series.
        QCOMPARE(valence->size(), arousal->size());
        // Calm first, lively after: the series tell them apart.
        QVERIFY(arousal->first() < 0.0 && arousal->last() > 0.0);
        QVERIFY(valence->first() > 0.0 && valence->last() < 0.0);
    }

    void predictTrackingCutsTheSongIntoQuadrants()
    {
        auto record = song();
        MERhandler driver(record.get(), nullptr);
        driver.predictTracking();
        // Must precede front() and back(), which need a non-empty container; a failed QVERIFY
        // leaves the slot.
        QVERIFY(record->trackingSegmentCount() > 0);
        const auto& quadrants = record->segmentQuadrants();
        QCOMPARE(int(quadrants.front()), 4); // valence up, arousal down
        QCOMPARE(int(quadrants.back()), 2);  // valence down, arousal up
    }

    void aMissingModelLeavesNoSegments_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("valence") << QString::fromLatin1(MERhandler::kValenceTrackingModel);
        QTest::newRow("arousal") << QString::fromLatin1(MERhandler::kArousalTrackingModel);
    }
    void aMissingModelLeavesNoSegments()
    {
        QFETCH(QString, missing);
        const QString kept = missing + QStringLiteral(".kept");
        QVERIFY(QFile::rename(missing, kept));
        auto record = song();
        MERhandler driver(record.get(), nullptr);
        driver.predictTracking();
        // Both results are stored and checked only after the model is back in place. A failed
        // check returns at once and would otherwise leave the model missing for the next row.
        const int segments = record->trackingSegmentCount();
        const bool drawn = driver.trackingPlotAndSave();
        QVERIFY(QFile::rename(kept, missing));
        QCOMPARE(segments, 0);
        QVERIFY(!drawn);
    }
};

QTEST_MAIN(TestMERhandler)
#include "tst_merhandler.moc"
