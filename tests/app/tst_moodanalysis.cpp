/*
 * Encodes a few short synthetic songs to MP3 once and runs mood prediction, feature caching, file
 * removal and model retraining on them. The process works inside a temporary folder, because the
 * handler's paths under resources/ are relative; the tree there is rebuilt from the shipped data
 * before each test, so a test may delete or overwrite models and caches. A test fills a MusicInfo,
 * hands its address to a MERhandler and reads the predicted values back from the song. Reference
 * predictions come from a song without an id, and they depend on the model files in place at that
 * moment, so a test that retrains has to take them first.
 */
#include "AudioFixtures.h"
#include "LogCapture.h"
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "MusicInfo.h"
#include "QsLog.h"
#include "TrackingSummary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace AudioFixtures;
using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

// The macro must expand to a string literal, since it is joined to the next one at compile time.
// The path is used after the working directory has moved, so a relative one would be looked up in
// the temporary folder.
const QString kShipped = QStringLiteral(AFFECTUNE_RESOURCES_DIR "/mer_data/");
// Relative, so it lands in the temporary folder once initTestCase() has changed there. File names
// are appended directly, hence the closing slash.
const QString kMerData = QStringLiteral("resources/mer_data/");

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what an existing file held. It succeeds only if every byte was accepted, and the folder
// must already exist.
bool touch(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Both ends of the range count as valid. The infinity with which runCompletePredict() reports a
// failure is refused, and so is a NaN.
bool isPrediction(double v)
{
    return std::isfinite(v) && v >= -1.0 && v <= 1.0;
}

// Filled by position, as in {a, v}, so the order of the two fields matters.
struct Mood
{
    double arousal;
    double valence;
};

} // namespace

// Qt Test runs the private slots: initTestCase() once, init() before each test and each data row,
// and a slot ending in _data to supply the rows of its namesake. The functions above the slots are
// helpers and are not run as tests.
class TestMoodAnalysis : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full paths of the encoded songs, set once in initTestCase() and shared by the tests. A test
    // that needs to delete its audio works on a copy.
    QString m_calm;
    QString m_lively;
    QString m_cancion;
    QString m_ame;

    // Predicts a song without any cache file, as the import does.
    Mood fresh(const QString& file)
    {
        // The song keeps its default id of -1, for which no cache is read or written, so both
        // values come from the audio itself.
        MusicInfo song;
        song.setFileName(file);
        MERhandler handler(&song, nullptr);
        // One handler serves both models, so the second call can use the features extracted by the
        // first.
        const double a = handler.runCompletePredict(QLatin1String(MERhandler::kArousalModel));
        const double v = handler.runCompletePredict(QLatin1String(MERhandler::kValenceModel));
        return {a, v};
    }

    // Every call goes through the same tmp.wav, which is removed at the end. The chain stops at
    // the first step that fails. The signal must have been generated at 44100 Hz, the rate written
    // here.
    bool mp3(const QString& name, const std::vector<float>& signal)
    {
        const QString wav = m_dir.filePath(QStringLiteral("tmp.wav"));
        return writeWav(wav, signal, 44100) && encodeMp3(wav, m_dir.filePath(name))
               && QFile::remove(wav);
    }

private slots:
    void initTestCase()
    {
        MoodExtractor::setDebug(false);
        // The lowest level lets messages of every severity through, so the WARN and ERROR entries
        // that some tests look for are not filtered out.
        QsLogging::Logger::instance().setLoggingLevel(QsLogging::TraceLevel);
        // Has to come before anything that uses a path under resources/; the songs below are
        // written through full paths.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // A harmonic tone scaled to a tenth here and plain noise in the next song: the tests need
        // their arousal predictions to lie more than 1e-3 apart.
        QVERIFY(mp3(QStringLiteral("calm.mp3"), scaled(harmonicTone(110, 4, 44100, 6.0), 0.1)));
        QVERIFY(mp3(QStringLiteral("lively.mp3"), noise(44100, 6.0, 0.8, 3)));
        QVERIFY(mp3(QStringLiteral("Canción de cuna.mp3"),
                    scaled(harmonicTone(220, 3, 44100, 5.0), 0.2)));
        QVERIFY(mp3(QStringLiteral("雨の歌.mp3"),
                    concat(noise(44100, 2.5, 0.3, 7), harmonicTone(330, 5, 44100, 2.5))));
        m_calm = m_dir.filePath(QStringLiteral("calm.mp3"));
        m_lively = m_dir.filePath(QStringLiteral("lively.mp3"));
        m_cancion = m_dir.filePath(QStringLiteral("Canción de cuna.mp3"));
        m_ame = m_dir.filePath(QStringLiteral("雨の歌.mp3"));
    }

    // Every test starts from the shipped data, empty caches and the default image.
    void init()
    {
        // The old tree has to go first because QFile::copy() does not overwrite. Before the first
        // test there is none, which is just as good.
        QVERIFY(QDir(kMerData).removeRecursively() || !QDir(kMerData).exists());
        QVERIFY(QDir(QStringLiteral("resources/moodtrack")).removeRecursively());
        // The cache folder lies inside resources/mer_data/, so this also creates the folder that
        // the models are copied into below.
        QVERIFY(QDir().mkpath(QLatin1String(MERhandler::kCacheDir)));
        QVERIFY(QDir().mkpath(QLatin1String(MERhandler::kTrackingImageDir)));
        for (const QString& name : QDir(kShipped).entryList(QDir::Files))
            QVERIFY(QFile::copy(kShipped + name, kMerData + name));
        QVERIFY(QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/moodtrack/default.PNG"),
                            QStringLiteral("resources/moodtrack/default.PNG")));
    }

    void predictsSongsWithNamesOutsideAscii_data()
    {
        // The paths are already set here, since initTestCase() runs before any data function.
        QTest::addColumn<QString>("file");
        QTest::newRow("Spanish") << m_cancion;
        QTest::newRow("Japanese") << m_ame;
    }
    void predictsSongsWithNamesOutsideAscii()
    {
        QFETCH(QString, file);
        MusicInfo song;
        song.setFileName(file);
        // 5.0 is outside the valid range, so a handler that reported success without setting both
        // values would fail the checks below.
        song.setArousal(5.0);
        song.setValence(5.0);
        MERhandler handler(&song, nullptr);
        QVERIFY(handler.predictMood());
        QVERIFY2(isPrediction(song.arousal()), qPrintable(QString::number(song.arousal())));
        QVERIFY2(isPrediction(song.valence()), qPrintable(QString::number(song.valence())));
    }

    // A model that gave every song the same answer would pass a pure range check. Only arousal has
    // to differ; valence merely has to be valid.
    void distinctSongsGetDistinctPredictions()
    {
        const Mood calm = fresh(m_calm);
        const Mood lively = fresh(m_lively);
        QVERIFY(isPrediction(calm.arousal) && isPrediction(lively.arousal));
        QVERIFY(isPrediction(calm.valence) && isPrediction(lively.valence));
        QVERIFY(std::abs(calm.arousal - lively.arousal) > 1e-3);
    }

    void newSongIgnoresAnyCacheOfIdMinusOne()
    {
        // Some other song's record under the name a new song's id would give.
        const Mood lively = fresh(m_lively);
        {
            // Id 5 lets this song have a cache file. The prediction comes first, because the
            // record to be saved is the one it extracted.
            MusicInfo other;
            other.setId(5);
            other.setFileName(m_lively);
            MERhandler h(&other, nullptr);
            QVERIFY(h.predictMood());
            h.saveFeatureCache();
        }
        // The lively song's record now lies where a lookup for id -1 would find it. If it were
        // used, the calm song below would get the lively song's values.
        QVERIFY(QFile::rename(MERhandler::cacheFilePath(5), MERhandler::cacheFilePath(-1)));

        MusicInfo song; // id -1: not yet in the database
        song.setFileName(m_calm);
        MERhandler handler(&song, nullptr);
        QVERIFY(handler.predictMood());
        QVERIFY(std::abs(song.arousal() - lively.arousal) > 1e-3);
        const Mood calm = fresh(m_calm);
        // QCOMPARE allows doubles only a minute relative difference, so the result has to match a
        // prediction made with no cache file around.
        QCOMPARE(song.arousal(), calm.arousal);
        QCOMPARE(song.valence(), calm.valence);

        // Nor is one written for it.
        QVERIFY(QFile::remove(MERhandler::cacheFilePath(-1)));
        // The planted file was deleted just before, so a file under that name could now only come
        // from this call.
        handler.saveFeatureCache();
        QVERIFY(!QFile::exists(MERhandler::cacheFilePath(-1)));
        // Looks at the whole folder, which also catches a record saved under some other name. The
        // file of id 5 was renamed away earlier.
        QVERIFY(QDir(QLatin1String(MERhandler::kCacheDir)).entryList(QDir::Files).isEmpty());
        QVERIFY(MERhandler::loadFeatureCache(-1).vectors.empty());
    }

    void secondModelReusesTheFirstExtraction()
    {
        // A copy, because the test deletes its audio and the shared song must remain for the
        // others.
        const QString copy = m_dir.filePath(QStringLiteral("gone.mp3"));
        QVERIFY(QFile::copy(m_lively, copy));
        MusicInfo song;
        song.setFileName(copy);
        MERhandler handler(&song, nullptr);
        const double arousal = handler.runCompletePredict(QLatin1String(MERhandler::kArousalModel));
        // The audio is no longer there: only the first extraction's record can serve.
        QVERIFY(QFile::remove(copy));
        const double valence = handler.runCompletePredict(QLatin1String(MERhandler::kValenceModel));
        // The original file has the same bytes as the deleted copy, so both values must agree with
        // it.
        const Mood expected = fresh(m_lively);
        QCOMPARE(arousal, expected.arousal);
        QCOMPARE(valence, expected.valence);
    }

    void cacheFilesAreWrittenAndReadById()
    {
        const QString copy = m_dir.filePath(QStringLiteral("cached.mp3"));
        QVERIFY(QFile::copy(m_calm, copy));
        MusicInfo song;
        song.setId(7);
        song.setFileName(copy);
        MERhandler first(&song, nullptr);
        QVERIFY(first.predictMood());
        first.saveFeatureCache();
        // The path is spelt out instead of taken from cacheFilePath(), so a change of folder or
        // naming, which would leave existing caches unfound, fails here.
        QVERIFY(QFile::exists(QStringLiteral("./resources/mer_data/song_data_cache/7.dat")));
        const song_data record = MERhandler::loadFeatureCache(7);
        // A failed QCOMPARE leaves the test, so vectors[0] is reached only when there is exactly
        // one vector.
        QCOMPARE(record.vectors.size(), std::size_t(1));
        QCOMPARE(int(record.vectors[0].size()), record.nFeatures);
        QVERIFY(record.nFeatures > 100);

        // Without its audio the song is predicted from the cache alone.
        const double arousal = song.arousal();
        const double valence = song.valence();
        QVERIFY(QFile::remove(copy));
        // 9 is no possible prediction, so the comparisons below hold only if the second handler
        // really sets both values.
        song.setArousal(9);
        song.setValence(9);
        MERhandler second(&song, nullptr);
        QVERIFY(second.predictMood());
        // The features have been through a file by now, so a small rounding difference is accepted
        // here.
        QVERIFY(std::abs(song.arousal() - arousal) < 1e-3);
        QVERIFY(std::abs(song.valence() - valence) < 1e-3);
        // This handler got its features from the cache. Saving them again must give back the same
        // vectors.
        second.saveFeatureCache();
        QCOMPARE(MERhandler::loadFeatureCache(7).vectors, record.vectors);

        // Another id has no cache.
        QVERIFY(MERhandler::loadFeatureCache(8).vectors.empty());
    }

    void loadFeatureCachesNeedsEveryId()
    {
        for (int id : {4, 9}) {
            MusicInfo song;
            song.setId(id);
            song.setFileName(id == 4 ? m_calm : m_lively);
            MERhandler h(&song, nullptr);
            QVERIFY(h.predictMood());
            h.saveFeatureCache();
        }
        QCOMPARE(MERhandler::loadFeatureCaches({4, 9}).size(), std::size_t(2));
        // Index 1 must hold the record of id 9: the result follows the order of the ids asked for.
        QCOMPARE(MERhandler::loadFeatureCaches({4, 9})[1].vectors,
                 MERhandler::loadFeatureCache(9).vectors);
        // Ids 4 and 9 have files and 7 has none, and the answer is an empty list, not two records.
        // A shortened list could no longer be matched to its songs by position.
        QVERIFY(MERhandler::loadFeatureCaches({4, 7, 9}).empty());
        QVERIFY(MERhandler::loadFeatureCaches({4, -1}).empty());
    }

    void unreadableSongFailsWithTheLibrarysReason()
    {
        const QString bogus = m_dir.filePath(QStringLiteral("not audio.mp3"));
        QVERIFY(touch(bogus, QByteArray(4000, 'z')));
        // Created before the handler runs, so that it holds the warnings logged by the calls
        // below.
        LogCapture log;
        MusicInfo song;
        song.setId(8);
        song.setFileName(bogus);
        // Both are valid moods, such as a user might have set, and a failed prediction must leave
        // them alone.
        song.setArousal(0.25);
        song.setValence(-0.5);
        MERhandler handler(&song, nullptr);
        // A single model reports failure as an infinity, predictMood() as false. The second call
        // shows that the first failure left no record behind that would pass for features.
        QVERIFY(std::isinf(handler.runCompletePredict(QLatin1String(MERhandler::kArousalModel))));
        QVERIFY(std::isinf(handler.runCompletePredict(QLatin1String(MERhandler::kValenceModel))));
        QVERIFY(!handler.predictMood());
        QCOMPARE(song.arousal(), 0.25);
        QCOMPARE(song.valence(), -0.5);
        // One warning holding the full path is enough. If there is none, the whole log is printed.
        bool named = false;
        for (const QString& m : log.messages(QStringLiteral("WARN")))
            named = named || m.contains(bogus);
        QVERIFY2(named, qPrintable(log.all().join(QLatin1Char('\n'))));
        // A failed prediction leaves no cache that would fail the song forever.
        handler.saveFeatureCache();
        // Id 8 is one that may have a cache, so the file is absent because the prediction failed,
        // not because of the rule for id -1.
        QVERIFY(!QFile::exists(MERhandler::cacheFilePath(8)));
    }

    // The arousal model is still there and could give a value, yet the song must not end up with
    // one new value and one old: both are set or neither is.
    void missingValenceModelChangesNothing()
    {
        QVERIFY(QFile::remove(QLatin1String(MERhandler::kValenceModel)));
        MusicInfo song;
        song.setFileName(m_calm);
        song.setArousal(0.3);
        song.setValence(0.4);
        MERhandler handler(&song, nullptr);
        QVERIFY(!handler.predictMood());
        QCOMPARE(song.arousal(), 0.3);
        QCOMPARE(song.valence(), 0.4);
    }

    void deletingAllSongsKeepsTheDefaultImage()
    {
        // One extension in capitals and one in small letters; both images have to go.
        QVERIFY(touch(QStringLiteral("resources/moodtrack/12.PNG")));
        QVERIFY(touch(QStringLiteral("resources/moodtrack/3.png")));
        QVERIFY(touch(MERhandler::cacheFilePath(12)));
        QVERIFY(touch(MERhandler::cacheFilePath(3)));
        // Overwrites both models, so that restoring them has something to undo.
        QVERIFY(touch(QLatin1String(MERhandler::kArousalModel), "trained"));
        QVERIFY(touch(QLatin1String(MERhandler::kValenceModel), "trained"));
        MERhandler::removeAllAnalysisFiles();
        MERhandler::restoreDefaultModels();
        // Comparing the whole listing fails both when a song's image stays and when the default
        // one is lost.
        QCOMPARE(QDir(QStringLiteral("resources/moodtrack")).entryList(QDir::Files),
                 QStringList{QStringLiteral("default.PNG")});
        QVERIFY(QDir(QLatin1String(MERhandler::kCacheDir)).entryList(QDir::Files).isEmpty());
        QCOMPARE(contents(QLatin1String(MERhandler::kArousalModel)),
                 contents(QLatin1String(MERhandler::kDefaultArousalModel)));
        QCOMPARE(contents(QLatin1String(MERhandler::kValenceModel)),
                 contents(QLatin1String(MERhandler::kDefaultValenceModel)));
        // Two missing files would compare as equal above, since contents() gives an empty array
        // for each.
        QVERIFY(!contents(QLatin1String(MERhandler::kValenceModel)).isEmpty());
    }

    void removingASongRemovesItsFilesOnly()
    {
        // Song 12 gets an image and a cache, song 13 only a cache, which must survive the removal
        // of 12.
        QVERIFY(touch(MERhandler::trackingImagePath(12)));
        QVERIFY(touch(MERhandler::cacheFilePath(12)));
        QVERIFY(touch(MERhandler::cacheFilePath(13)));
        MERhandler::removeSongFiles(12);
        MERhandler::removeSongFiles(14); // nothing there: no harm
        QVERIFY(!QFile::exists(MERhandler::trackingImagePath(12)));
        QVERIFY(!QFile::exists(MERhandler::cacheFilePath(12)));
        QVERIFY(QFile::exists(MERhandler::cacheFilePath(13)));
        QVERIFY(QFile::exists(QStringLiteral("resources/moodtrack/default.PNG")));
    }

    // Every way a song's files go takes its stretch file along, and only its.
    void aSongsStretchesGoWithItsImage_data()
    {
        // The number picks the branch in the test: 0 removes song 12, 1 removes everything, 2
        // sweeps all songs but 13.
        QTest::addColumn<int>("how");
        QTest::newRow("the song removed") << 0;
        QTest::newRow("every song removed or a lost library forgotten") << 1;
        QTest::newRow("the sweep of songs no longer in the library") << 2;
    }
    void aSongsStretchesGoWithItsImage()
    {
        QFETCH(int, how);
        for (int id : {12, 13}) {
            QVERIFY(touch(MERhandler::trackingImagePath(id)));
            QVERIFY(touch(TrackingSummary::filePath(id)));
        }
        // A file that belongs to no song. Only the removal of everything may take it.
        QVERIFY(touch(QStringLiteral("resources/moodtrack/notes.txt")));
        if (how == 0)
            MERhandler::removeSongFiles(12);
        else if (how == 1)
            MERhandler::removeAllAnalysisFiles();
        else
            MERhandler::removeTrackingFilesExcept({13});
        QVERIFY(!QFile::exists(TrackingSummary::filePath(12)));
        QVERIFY(!QFile::exists(MERhandler::trackingImagePath(12)));
        // Song 13 and the note stay in cases 0 and 2 and go in case 1, so the expected value is
        // simply how != 1.
        QCOMPARE(QFile::exists(TrackingSummary::filePath(13)), how != 1);
        QCOMPARE(QFile::exists(MERhandler::trackingImagePath(13)), how != 1);
        QCOMPARE(QFile::exists(QStringLiteral("resources/moodtrack/notes.txt")), how != 1);
        MERhandler::removeAllAnalysisFiles();
    }

    void retrainingMovesPredictionsTowardTheCorrections()
    {
        MusicInfo calm;
        calm.setId(1);
        calm.setFileName(m_calm);
        MusicInfo lively;
        lively.setId(2);
        lively.setFileName(m_lively);
        {
            MERhandler h(&calm, nullptr); // one song cached, the other extracted
            QVERIFY(h.predictMood());
            h.saveFeatureCache();
        }
        // Must be taken before the retraining, because fresh() reads whatever model files are in
        // place.
        const Mood before[2] = {fresh(m_calm), fresh(m_lively)};
        // The user corrects both songs to the far side of their predictions.
        const auto far = [](double v) { return v > 0 ? -0.9 : 0.9; };
        // A prediction of 0.2 gets the target -0.9 and one of -0.4 gets 0.9. Each target is thus
        // at least 0.9 away, which leaves room for the gain of 0.3 demanded below.
        const Mood target[2] = {{far(before[0].arousal), far(before[0].valence)},
                                {far(before[1].arousal), far(before[1].valence)}};
        // retrainModels() is given nothing but the songs, so the corrected values have to be set
        // on them.
        calm.setArousal(target[0].arousal);
        calm.setValence(target[0].valence);
        lively.setArousal(target[1].arousal);
        lively.setValence(target[1].valence);
        const QByteArray arousalModel = contents(QLatin1String(MERhandler::kArousalModel));
        const QByteArray valenceModel = contents(QLatin1String(MERhandler::kValenceModel));

        QVERIFY(MERhandler::retrainModels({&calm, &lively}));
        QVERIFY(contents(QLatin1String(MERhandler::kArousalModel)) != arousalModel);
        QVERIFY(contents(QLatin1String(MERhandler::kValenceModel)) != valenceModel);
        // Song 2 had its features extracted for the training, but that must not leave a cache
        // file.
        QVERIFY(!QFile::exists(MERhandler::cacheFilePath(2)));

        // In the same order as before and target, which are read with the same index.
        MusicInfo* songs[2] = {&calm, &lively};
        for (int i = 0; i < 2; ++i) {
            // predictMood() overwrites the corrected values in the song, so the comparison below
            // uses the target array.
            MERhandler h(songs[i], nullptr);
            QVERIFY(h.predictMood());
            QVERIFY(isPrediction(songs[i]->arousal()) && isPrediction(songs[i]->valence()));
            // With a prediction of 0.2 and a target of -0.9 the distance was 1.1. It must now be
            // under 0.8, so the new value has to lie below -0.1.
            QVERIFY2(std::abs(songs[i]->arousal() - target[i].arousal)
                         < std::abs(before[i].arousal - target[i].arousal) - 0.3,
                     qPrintable(QStringLiteral("%1 -> %2, target %3")
                                    .arg(before[i].arousal)
                                    .arg(songs[i]->arousal())
                                    .arg(target[i].arousal)));
            QVERIFY(std::abs(songs[i]->valence() - target[i].valence)
                    < std::abs(before[i].valence - target[i].valence) - 0.3);
        }
    }

    void retrainingPairsValuesOnlyWithSongsAtHand()
    {
        const QString missing = m_dir.filePath(QStringLiteral("missing.mp3"));
        const Mood before = fresh(m_lively);
        // The calm target is put on the side where the lively song already is, and the lively
        // target opposite. For a prediction of 0.2 they are 0.9 and -0.9, so a mix-up of the
        // values would leave the lively song on its old side.
        const double calmTarget = before.arousal > 0 ? 0.9 : -0.9;
        const double livelyTarget = -calmTarget;
        LogCapture log;
        // Were the missing song dropped without its value, the lively one
        // would be trained with the missing one's value (the calm target).
        const bool done = MERhandler::trainModel(QLatin1String(MERhandler::kArousalModel),
                                                 {m_calm, missing, m_lively},
                                                 {calmTarget, calmTarget, livelyTarget}, {1, 3, 2});
        // False although the model was trained: the result reports that a song had to be left out,
        // while the others were still used.
        QVERIFY(!done);
        QVERIFY(!log.messages(QStringLiteral("ERROR")).filter(missing).isEmpty());
        MusicInfo song;
        song.setFileName(m_lively);
        MERhandler h(&song, nullptr);
        const double after = h.runCompletePredict(QLatin1String(MERhandler::kArousalModel));
        // The targets mirror each other around zero, so being nearer to the lively one means
        // having its sign.
        QVERIFY2(std::abs(after - livelyTarget) < std::abs(after - calmTarget),
                 qPrintable(QString::number(after)));

        // Fewer values than songs: nothing is trained.
        const QByteArray model = contents(QLatin1String(MERhandler::kValenceModel));
        QVERIFY(!MERhandler::trainModel(QLatin1String(MERhandler::kValenceModel),
                                        {m_calm, m_lively}, {0.5}, {1, 2}));
        // The model's bytes are unchanged, so the mismatch was refused before anything was
        // written.
        QCOMPARE(contents(QLatin1String(MERhandler::kValenceModel)), model);
        // No song at all.
        QVERIFY(!MERhandler::trainModel(QLatin1String(MERhandler::kValenceModel), {missing},
                                        {0.5}, {3}));
        // Here the counts match, but the only song cannot be read, and the model again stays as it
        // was.
        QCOMPARE(contents(QLatin1String(MERhandler::kValenceModel)), model);
    }
};

QTEST_GUILESS_MAIN(TestMoodAnalysis)
#include "tst_moodanalysis.moc"
