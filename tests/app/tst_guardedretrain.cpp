// The guarded retraining on real parts: the data source over a real database
// file, feature caches of MP3s made by lame, models trained by libsentio and
// a real Curvewright. Each case starts from a copy of a library built once.
#include "DataSource.h"
#include "DatabaseFixture.h"
#include "GuardedRetrain.h"
#include "LogCapture.h"
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "MoodTagReader.h"
#include "RetrainLibrary.h"
#include "RetrainStore.h"
#include "SQLiteDAOMusicInfo.h"
#include "SongValuesFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <taglib/fileref.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// With placedOnes() this gives nine songs placed by hand (1, 2, 4, 5, 7, 8, 10, 11, 13) and five
// left to the models (0, 3, 6, 9, 12). The nine is spelled out in keptOrDiscarded(), so a change
// here changes that count and the message compared there.
const int kSongs = 14;
// Must stay even, as placeTwins() treats songs 0 and 1, 2 and 3 and so on as pairs, and no larger
// than kSongs, as restart() uses it as the least size of either library.
const int kTwins = 12;
// Relative, so it names the table of whichever library open() made the working directory.
const QString kNorm = QStringLiteral("resources/mer_data/norm.dat");

// What a retraining may change, as files, rows and records.
struct Snapshot
{
    QByteArray arousalModel;
    QByteArray valenceModel;
    QByteArray norm;
    // What the database holds, read by SQL past the data source, in order of song and axis.
    QList<QVariantList> rows;
    // What the loaded songs show, in the order of the data source's list. Keeping both lets a test
    // catch a change that reached the database but not the screen, or the reverse.
    QList<QVariantList> records;
};

// The fixed order of rows lets two results be compared as whole lists. verifyStoredAsShown() reads
// the columns by position, so their order counts too.
QList<QVariantList> classificationRows()
{
    return DatabaseFixture::rows(
        QStringLiteral("SELECT id_song, id_axis, classification_value, "
                       "user_changed_classification_value FROM continuous_classification_values "
                       "ORDER BY id_song, id_axis"));
}

// The order of the fields is shared with valuesIn(): index 0 is the id, 1 and 3 are the models'
// predictions, 2 and 4 the arousal and valence in force. Tests that patch single values rely on
// these indexes.
QVariantList valuesOf(const MusicInfo* mi)
{
    return {mi->id(), mi->predictedArousal(), mi->arousal(), mi->predictedValence(), mi->valence()};
}

// A values file as records are compared, by id; empty when unreadable.
QList<QVariantList> valuesIn(const QString& path)
{
    // A failed read leaves the list empty, so a comparison with the values of a filled library
    // fails instead of passing unnoticed.
    QList<SongValues> values;
    QList<QVariantList> rows;
    if (SongValuesFile::read(path, &values))
        for (const SongValues& v : values)
            rows << QVariantList{v.id, v.predictedArousal, v.arousal, v.predictedValence,
                                 v.valence};
    std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[0].toInt() < b[0].toInt();
    });
    return rows;
}

// Puts records from the song list into the order valuesIn() returns, so that the two can be
// compared. It works on its own copy; the snapshot keeps the list's order.
QList<QVariantList> byId(QList<QVariantList> records)
{
    std::sort(records.begin(), records.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[0].toInt() < b[0].toInt();
    });
    return records;
}

// Where the user puts a song of noise share t: lively and dark for noise,
// calm and bright for the tone, or the other way round, whichever the
// factory models get more wrong. A rule the audio follows, that they miss.
struct AgreeingPlaces
{
    double arousalSign = 1;
    double valenceSign = 1;
    // x is valence and y is arousal. With both signs at 1, t = 0 gives (0.8, -0.8), t = 0.5 gives
    // (0, 0) and t = 1 gives (-0.8, 0.8). A sign of -1 mirrors that axis alone.
    QPointF at(double t) const
    {
        return {valenceSign * (0.8 - 1.6 * t), arousalSign * (-0.8 + 1.6 * t)};
    }
};

} // namespace

// A step of an interrupted undo, done by hand.
using CutStep = std::function<bool()>;
// Lets a step travel as a column of test data, which is stored in a QVariant. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(CutStep)

class TestGuardedRetrain : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QTemporaryDir m_socket;
    LogCapture m_log;
    QString m_agreeing;
    QString m_twins;
    // Replaced by open() and restart(). The helpers look songs up through it at each call, so they
    // go on working after a restart, but not between a reset and the next start.
    std::unique_ptr<DataSource> m_ds;
    // Numbers the working directories, so that every open() gets an unused one and no case sees
    // what an earlier one left.
    int m_case = 0;

    // A fresh copy of a built library as the working directory, and a data
    // source loaded from it.
    bool open(const QString& library)
    {
        // The old data source goes before the working directory changes under it. The steps below
        // stop at the first failure, and their order matters: the directory has to be filled and
        // made current before restart() builds a data source that works with relative paths.
        m_ds.reset();
        const QString dir = m_root.filePath(QStringLiteral("case%1").arg(++m_case));
        return QDir().mkpath(dir) && RetrainLibrary::copy(library, dir) &&
               QFile::link(QStringLiteral(CURVEWRIGHT_BINARY),
                           dir + QStringLiteral("/Curvewright")) &&
               QDir::setCurrent(dir) && restart();
    }

    // A new data source over the same working directory, as at a new start.
    bool restart()
    {
        // Emptied first because reset(new DataSource) alone would build the new one while the old
        // one still lives, with two of them over the same files for a moment.
        m_ds.reset();
        m_ds.reset(new DataSource);
        QSignalSpy loaded(m_ds.get(), &SongListSource::newMusicsAvailable);
        // wait() runs the event loop until the songs are announced and returns false after 20 s.
        // The lower bound of 12 serves both libraries; it does not prove that all 14 songs of the
        // larger one are there.
        return loaded.wait(20000) && m_ds->getMusicList().size() >= kTwins;
    }

    // Finds a song by its title, since neither ids nor list positions have to match the number it
    // was built with. Callers use the result unchecked, so i has to be below the count of the open
    // library.
    MusicInfo* song(int i) const
    {
        for (MusicInfo* mi : m_ds->getMusicList())
            if (mi->title() == QStringLiteral("Song %1").arg(i))
                return mi;
        return nullptr;
    }

    // Stands for the user dragging a song: both values change in the loaded song first, then
    // persist() passes it on to be stored. The predictions are left alone.
    void place(MusicInfo* mi, QPointF at)
    {
        mi->setValence(at.x());
        mi->setArousal(at.y());
        m_ds->persist(mi);
    }

    // Every third song, starting with song 0, is left to the models, so a test can tell placed
    // songs from unplaced ones by number alone.
    static bool placedOnes(int i) { return i % 3 != 0; }

    // Needs the factory models' predictions, so it has to run before a retraining is kept. Placing
    // songs does not disturb it, as only predicted values are read.
    AgreeingPlaces againstTheFactory() const
    {
        // Each sum weighs a prediction by how far the song's noise share lies from one half; its
        // sign tells whether the model rises with noise. Predicted arousals of 0.4 at t = 1 and
        // -0.2 at t = 0 add 0.2 and 0.1, a rising trend.
        double arousalTrend = 0;
        double valenceTrend = 0;
        for (int i = 0; i < kSongs; ++i) {
            const double t = RetrainLibrary::noiseShare(i, kSongs, false) - 0.5;
            arousalTrend += t * song(i)->predictedArousal();
            valenceTrend += t * song(i)->predictedValence();
        }
        AgreeingPlaces places;
        // The signs are tested the opposite way round because at() lets arousal rise and valence
        // fall with t. A rising arousal trend gives -1, so pure noise is placed at arousal -0.8; a
        // rising valence trend keeps 1, which already falls.
        places.arousalSign = arousalTrend > 0 ? -1 : 1;
        places.valenceSign = valenceTrend > 0 ? 1 : -1;
        return places;
    }

    // Places the first count songs that placedOnes() admits: a count of 3 takes songs 1, 2 and 4.
    // The default is above the nine there are and so means all of them.
    void placeAgreeing(int count = kSongs)
    {
        const AgreeingPlaces places = againstTheFactory();
        int placed = 0;
        for (int i = 0; i < kSongs && placed < count; ++i) {
            if (placedOnes(i)) {
                place(song(i), places.at(RetrainLibrary::noiseShare(i, kSongs, false)));
                ++placed;
            }
        }
    }

    // The two songs of a pair sound the same and are placed half a unit to
    // either side of where the factory models put them both.
    void placeTwins()
    {
        for (int i = 0; i < kTwins; ++i) {
            // The even song of a pair moves up by 0.5 and the odd one down, along the axis whose
            // prediction is nearer zero, where there is more room on both sides. From valence 0.2
            // and arousal 0.7 the pair goes to valences 0.7 and -0.3, both at arousal 0.7.
            MusicInfo* mi = song(i);
            QPointF at(mi->predictedValence(), mi->predictedArousal());
            const double side = i % 2 ? -0.5 : 0.5;
            if (std::abs(at.x()) < std::abs(at.y()))
                at.rx() += side;
            else
                at.ry() += side;
            place(mi, at);
        }
    }

    // Reads the model files and the table from disk and the rows from the database at each call,
    // so it shows the state of the current working directory, not a cached one.
    Snapshot snapshot() const
    {
        Snapshot s{TestFiles::read(QLatin1String(MERhandler::kArousalModel)),
                   TestFiles::read(QLatin1String(MERhandler::kValenceModel)),
                   TestFiles::read(kNorm),
                   classificationRows(),
                   {}};
        for (const MusicInfo* mi : m_ds->getMusicList())
            s.records << valuesOf(mi);
        return s;
    }

    // The records are compared in list order, so a restart has to load the songs in the same order
    // as well. A failing check marks the test as failed but returns from this helper only; the
    // caller runs on.
    static void verifySame(const Snapshot& now, const Snapshot& then)
    {
        QVERIFY(now.arousalModel == then.arousalModel);
        QVERIFY(now.valenceModel == then.valenceModel);
        QVERIFY(now.norm == then.norm);
        QCOMPARE(now.rows, then.rows);
        QCOMPARE(now.records, then.records);
    }

    // Every record as its two rows hold it.
    void verifyStoredAsShown() const
    {
        // Axis 1 is arousal, the other one valence. Counting the rows matters as much as comparing
        // them: a song with no rows would otherwise pass, and so would one with a row stored
        // twice.
        const QList<QVariantList> rows = classificationRows();
        for (const MusicInfo* mi : m_ds->getMusicList()) {
            int found = 0;
            for (const QVariantList& row : rows) {
                if (row[0].toInt() != mi->id())
                    continue;
                const bool arousal = row[1].toInt() == 1;
                QCOMPARE(row[2].toDouble(),
                         arousal ? mi->predictedArousal() : mi->predictedValence());
                QCOMPARE(row[3].toDouble(), arousal ? mi->arousal() : mi->valence());
                ++found;
            }
            QCOMPARE(found, 2);
        }
    }

private slots:
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        Sentio::MoodExtractor::setDebug(false);
        QVERIFY(m_root.isValid() && m_socket.isValid());
        // Set before the libraries are built and the first data source exists, so whatever takes
        // its temporary directory from the environment, child processes included, uses this one.
        qputenv("TMPDIR", QFile::encodeName(m_socket.path()));
        // Each entry names the member that receives the path, the number of songs and whether they
        // come in pairs. The two libraries are only built here; the cases work on copies made by
        // open(), so none can spoil another's start.
        for (auto [dir, count, twins] : {std::make_tuple(&m_agreeing, kSongs, false),
                                         std::make_tuple(&m_twins, kTwins, true)}) {
            *dir = m_root.filePath(twins ? QStringLiteral("twins") : QStringLiteral("agreeing"));
            QVERIFY(TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), *dir));
            QVERIFY(RetrainLibrary::build(*dir, *dir + QStringLiteral("-music"), count, twins));
        }
    }

    // Ends the last data source within the test run, while its working directory still exists.
    void cleanupTestCase() { m_ds.reset(); }

    void keptOrDiscarded_data()
    {
        QTest::addColumn<bool>("twins");
        QTest::addColumn<bool>("extracted");
        QTest::newRow("places the audio explains") << false << false;
        // A song without its cache is read again, which rewrites the table.
        QTest::newRow("the same, one cache gone") << false << true;
        // Only the two rows without twins reach the undo; this one ends once nothing is found
        // changed.
        QTest::newRow("places that contradict each other") << true << false;
    }

    void keptOrDiscarded()
    {
        QFETCH(bool, twins);
        QFETCH(bool, extracted);
        QVERIFY(open(twins ? m_twins : m_agreeing));
        // The rule is the factory models' opposite: chosen before they are replaced.
        const AgreeingPlaces places = twins ? AgreeingPlaces() : againstTheFactory();
        if (twins)
            placeTwins();
        else
            placeAgreeing();
        // The cache of song 0 goes, a song that was not placed: the retraining has to read it
        // again even though it takes no part in the check of the models.
        if (extracted)
            QVERIFY(QFile::remove(MERhandler::cacheFilePath(song(0)->id())));
        const Snapshot before = snapshot();
        QVERIFY(!m_ds->canUndoRetrain());
        // Attached after the placements, so that the counts below, none for a discard, one for a
        // keep and two after the undo, come from the retraining and its undo alone.
        QSignalSpy updated(m_ds.get(), &SongListSource::songListUpdated);

        const RetrainOutcome outcome = m_ds->guardedReTrainModels();
        QVERIFY(!QDir(RetrainStore::stagingDir()).exists());
        QCOMPARE(outcome.placedSongs, twins ? kTwins : 9);
        // The number of folds stops at five, here with nine or twelve placed songs;
        // fewPlacedSongs() covers the counts below that.
        QCOMPARE(outcome.folds, 5);
        const QString figures =
            QStringLiteral("current %1 new %2").arg(outcome.currentError).arg(outcome.newError);
        if (twins) {
            QVERIFY2(outcome.verdict == RetrainOutcome::Discarded, qPrintable(figures));
            // Each pair's models put both songs in one place: half a unit from each.
            QVERIFY2(std::abs(outcome.currentError - 0.5) < 1e-3, qPrintable(figures));
            // Two places a full unit apart cannot both be nearer than half a unit to a single
            // prediction. As twins sound the same, 0.5 is the best any model can reach, and the
            // factory models already sit there; new ones can only be worse.
            QVERIFY(outcome.newError > outcome.currentError);
            QCOMPARE(outcome.message(),
                     QStringLiteral(
                         "Retrain discarded: the new models' error %1 is above the current %2; "
                         "the current models stay.")
                         .arg(outcome.newError, 0, 'f', 3)
                         .arg(outcome.currentError, 0, 'f', 3));
            verifySame(snapshot(), before);
            QVERIFY(!m_ds->canUndoRetrain());
            QVERIFY(updated.isEmpty());
            return;
        }
        QVERIFY2(outcome.verdict == RetrainOutcome::Kept, qPrintable(figures));
        // Asks for more than the rule for keeping does, which is content with an error no higher
        // than the current one. The placements follow the audio against the factory models, so a
        // gain of 0.1 or less would mean that the training learned little.
        QVERIFY2(outcome.newError < outcome.currentError - 0.1, qPrintable(figures));
        QCOMPARE(outcome.message(),
                 QStringLiteral("Retrain kept: error %1 \u2192 %2 over 9 songs you placed.")
                     .arg(outcome.currentError, 0, 'f', 3)
                     .arg(outcome.newError, 0, 'f', 3));
        const Snapshot after = snapshot();
        QVERIFY(after.arousalModel != before.arousalModel);
        QVERIFY(after.valenceModel != before.valenceModel);
        // The table may differ only when a song had to be read again. With all caches present a
        // retraining has to leave it byte for byte as it was.
        QCOMPARE(after.norm != before.norm, extracted);
        QCOMPARE(updated.size(), 1);
        verifyStoredAsShown();
        // The songs placed by hand stay where the user put them; the others
        // move to where the new models put them.
        for (int i = 0; i < kSongs; ++i) {
            const MusicInfo* mi = song(i);
            // The places were computed before the retraining and are compared with the songs after
            // it. For an unplaced song the value in force has to equal the new prediction on both
            // axes.
            if (placedOnes(i)) {
                QCOMPARE(QPointF(mi->valence(), mi->arousal()),
                         places.at(RetrainLibrary::noiseShare(i, kSongs, false)));
            } else {
                QCOMPARE(mi->arousal(), mi->predictedArousal());
                QCOMPARE(mi->valence(), mi->predictedValence());
            }
        }
        QVERIFY(after.records != before.records);
        QVERIFY(m_ds->canUndoRetrain());

        QVERIFY(m_ds->undoRetrain());
        verifySame(snapshot(), before);
        QCOMPARE(updated.size(), 2);
        QVERIFY(!m_ds->canUndoRetrain());
        // There is one step back and no more: the second undo reports failure and leaves
        // everything as the first one put it.
        QVERIFY(!m_ds->undoRetrain());
        verifySame(snapshot(), before);
    }

    // A song placed after a kept retraining stays where the user put it
    // through its undo, on screen, in the library and in its file; the
    // others get back all they had.
    void undoKeepsWhatWasPlacedSince_data()
    {
        QTest::addColumn<bool>("withoutSetValues");
        QTest::newRow("the values the retraining set are kept") << false;
        QTest::newRow("a copy without them") << true;
    }

    // Undo has to tell a value the retraining set from one the user set afterwards. The second row
    // takes away after.tsv, the stored list of set values, and the outcome has to be the same
    // without it.
    void undoKeepsWhatWasPlacedSince()
    {
        QFETCH(bool, withoutSetValues);
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        const Snapshot before = snapshot();
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        if (withoutSetValues)
            QVERIFY(QFile::remove(RetrainStore::previousDir() + QStringLiteral("after.tsv")));
        // Song 0 was left to the models, song 1 placed before the retraining.
        const QHash<int, QPointF> since{{0, QPointF(0.77, -0.66)}, {1, QPointF(-0.55, 0.44)}};
        for (auto it = since.constBegin(); it != since.constEnd(); ++it)
            place(song(it.key()), it.value());
        m_ds->setMoodTagsWritten(true);
        QVERIFY(m_ds->undoRetrain());
        m_ds->setMoodTagsWritten(false); // waits for the queued writes
        QCOMPARE(TestFiles::read(QLatin1String(MERhandler::kArousalModel)), before.arousalModel);
        for (int i = 0; i < kSongs; ++i) {
            const MusicInfo* mi = song(i);
            // Starts from the song's record before the retraining and replaces only indexes 2 and
            // 4 for a song placed since. Song 0 thus ends with its old predictions but arousal
            // -0.66 and valence 0.77.
            QVariantList want;
            for (const QVariantList& r : before.records)
                if (r[0].toInt() == mi->id())
                    want = r;
            // An id not found before the retraining would leave the list empty; this stops there,
            // before the indexes below are used.
            QCOMPARE(want.size(), 5);
            if (since.contains(i)) {
                want[2] = since[i].y();
                want[4] = since[i].x();
            }
            QCOMPARE(valuesOf(mi), want);
        }
        verifyStoredAsShown();
        TagLib::FileRef file(QFile::encodeName(song(0)->fileName()).constData());
        QVERIFY(!file.isNull());
        const auto mood = MoodTagReader::read(file.file(), song(0)->fileName());
        QVERIFY(mood);
        // The tolerance of half a thousandth lets a tag that holds three decimals pass.
        QVERIFY(std::abs(mood->arousal - -0.66) <= 5e-4);
        QVERIFY(std::abs(mood->valence - 0.77) <= 5e-4);
    }

    // A keep whose song values could not be stored is journalled: it says
    // so, a retraining meanwhile refuses while it still cannot finish it and
    // finishes it first when it can; what undo puts back stays the user's.
    void aKeepLeftUnstoredIsFinishedBeforeTheNextRetrain()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        const Snapshot before = snapshot();
        const MusicInfoList library = m_ds->getMusicList();
        // Its function for storing the song values always reports failure. That cuts a keep
        // exactly between the swap of the model files and the update of the songs.
        GuardedRetrain failing([](const QList<SongValues>&) { return false; });
        {
            // run() is called directly, not through the data source, so the test holds the
            // library's mutex itself for the length of the run.
            std::lock_guard<std::recursive_mutex> lock(MERhandler::libraryMutex());
            const RetrainOutcome kept = failing.run(library, library);
            QCOMPARE(kept.verdict, RetrainOutcome::KeptUnstored);
            QVERIFY2(kept.message().contains(QLatin1String("finished at the next start")),
                     qPrintable(kept.message()));
        }
        QVERIFY(RetrainStore::swapPending());
        const QString stagedValues = RetrainStore::stagingDir() + QStringLiteral("values.tsv");
        const QByteArray staged = TestFiles::read(stagedValues);
        const QList<QVariantList> stagedRows = valuesIn(stagedValues);
        QCOMPARE(stagedRows.size(), kSongs);
        // The new model is already in place although the songs' values are not stored; this
        // half-finished state is what the journal has to carry to its end.
        const QByteArray firstModel = TestFiles::read(QLatin1String(MERhandler::kArousalModel));
        QVERIFY(firstModel != before.arousalModel);
        const QString previousModel =
            RetrainStore::previousDir() + QStringLiteral("arousal_model.svm");

        {
            std::lock_guard<std::recursive_mutex> lock(MERhandler::libraryMutex());
            const RetrainOutcome refused = failing.run(library, library);
            QCOMPARE(refused.verdict, RetrainOutcome::Pending);
            QVERIFY(!refused.finishedEarlier);
            QVERIFY2(refused.message().contains(QLatin1String("Nothing else changed")),
                     qPrintable(refused.message()));
        }
        QVERIFY(RetrainStore::swapPending());
        // The refused run must not have staged, swapped or stored anything: the waiting values,
        // the model in use, the kept previous model and the loaded songs are all as the first run
        // left them.
        QCOMPARE(TestFiles::read(stagedValues), staged);
        QCOMPARE(TestFiles::read(QLatin1String(MERhandler::kArousalModel)), firstModel);
        QCOMPARE(TestFiles::read(previousModel), before.arousalModel);
        QCOMPARE(snapshot().records, before.records);

        QSignalSpy updated(m_ds.get(), &SongListSource::songListUpdated);
        // The data source brings its own way of storing, which works, so this call first completes
        // the earlier keep and then retrains. The list is announced once for both.
        const RetrainOutcome second = m_ds->guardedReTrainModels();
        QVERIFY(second.finishedEarlier);
        QVERIFY(!RetrainStore::swapPending());
        QCOMPARE(updated.size(), 1);
        verifyStoredAsShown();
        // Whether the second training beats the first is not fixed, so both verdicts are accepted,
        // each with its own state to return to.
        if (second.verdict == RetrainOutcome::Kept) {
            // Its undo goes back to the first keep, whole.
            QCOMPARE(TestFiles::read(previousModel), firstModel);
            QCOMPARE(valuesIn(RetrainStore::previousDir() + QStringLiteral("values.tsv")),
                     stagedRows);
        } else {
            // The songs hold the first keep's values; undo goes back to before it.
            QCOMPARE(second.verdict, RetrainOutcome::Discarded);
            QCOMPARE(byId(snapshot().records), stagedRows);
            QCOMPARE(TestFiles::read(previousModel), before.arousalModel);
            QCOMPARE(valuesIn(RetrainStore::previousDir() + QStringLiteral("values.tsv")),
                     byId(before.records));
        }
    }

    // Songs removed after a kept retraining give their ids to new songs:
    // undo must not give a new song a removed one's values.
    void undoLeavesANewSongUnderAnOldIdAlone()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        const QString music = QFileInfo(song(0)->fileName()).absolutePath();
        // Noted while the song still exists, to check below that the newcomer really gets the same
        // id. Without that the test would prove nothing.
        const int oldId = song(0)->id();
        m_ds->setMusicFolders({music});
        m_ds->removeMusicLibraryFolder(music);
        QCOMPARE(m_ds->songCount(), 0);
        m_ds.reset();
        // The id of -1 is replaced when the song is added. The last two numbers are arousal and
        // valence; the predictions set below differ from them, so a mix-up of any two of the four
        // values would show.
        MusicInfo fresh(-1, QStringLiteral("Tester"), QStringLiteral("Newcomer"),
                        QStringLiteral("Fixtures"), QStringLiteral("2026"), QStringLiteral("Test"),
                        music + QStringLiteral("/song 3.mp3"), 10, 0.25, -0.25);
        fresh.setPredictedArousal(0.3);
        fresh.setPredictedValence(-0.2);
        {
            SQLiteDAOMusicInfo dao;
            dao.addSong(&fresh);
        }
        QCOMPARE(fresh.id(), oldId);
        // restart() cannot be used here, as it wants at least twelve songs and the library now
        // holds one.
        m_ds.reset(new DataSource);
        QSignalSpy loaded(m_ds.get(), &SongListSource::newMusicsAvailable);
        QVERIFY(loaded.wait(20000));
        QCOMPARE(m_ds->getMusicList().size(), 1);
        const QVariantList added = valuesOf(m_ds->getMusicList().first());
        QCOMPARE(added, (QVariantList{oldId, 0.3, 0.25, -0.2, -0.25}));
        const QList<QVariantList> rows = classificationRows();
        // The undo still succeeds, as the models go back, but neither the loaded song nor its rows
        // may take over what was kept for the removed song with this id.
        QVERIFY(m_ds->undoRetrain());
        QCOMPARE(valuesOf(m_ds->getMusicList().first()), added);
        QCOMPARE(classificationRows(), rows);
    }

    // With mood tags written, each file holds its song's values after a kept
    // retraining and again after its undo, not the values they replaced.
    void theFilesFollowAKeptRetrainAndItsUndo()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        // Turning the writing of tags off drains the queue, so the files are complete when they
        // are read. It also leaves the switch off, which is why it is turned on again before the
        // undo.
        const auto verifyFilesHoldTheRecords = [this] {
            m_ds->setMoodTagsWritten(false); // waits for the queued writes
            for (const MusicInfo* mi : m_ds->getMusicList()) {
                TagLib::FileRef file(QFile::encodeName(mi->fileName()).constData());
                QVERIFY(!file.isNull());
                const auto mood = MoodTagReader::read(file.file(), mi->fileName());
                QVERIFY2(mood, qPrintable(mi->fileName()));
                QVERIFY(std::abs(mood->arousal - mi->arousal()) <= 5e-4);
                QVERIFY(std::abs(mood->valence - mi->valence()) <= 5e-4);
            }
        };
        m_ds->setMoodTagsWritten(true);
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        verifyFilesHoldTheRecords();
        m_ds->setMoodTagsWritten(true);
        QVERIFY(m_ds->undoRetrain());
        verifyFilesHoldTheRecords();
    }

    void undoSurvivesARestart()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        const Snapshot before = snapshot();
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        const Snapshot after = snapshot();
        // The second data source has nothing in memory from the retraining, so the offer to undo
        // and the values it restores have to come from disk.
        QVERIFY(restart());
        verifySame(snapshot(), after);
        QVERIFY(m_ds->canUndoRetrain());
        QVERIFY(m_ds->undoRetrain());
        verifySame(snapshot(), before);
        QVERIFY(restart());
        verifySame(snapshot(), before);
        QVERIFY(!m_ds->canUndoRetrain());
    }

    // The program ends at some step of an undo: the next start shows either
    // everything as before the retraining or everything as after it.
    void anUndoCutShortIsWholeAtTheNextStart_data()
    {
        QTest::addColumn<CutStep>("cut");
        QTest::addColumn<bool>("undone");
        const QString previous = RetrainStore::previousDir();
        const QString undo = QStringLiteral("./resources/mer_data/undo/");
        const QString journal = QStringLiteral("./resources/mer_data/swap.journal");
        // These steps run after this function has returned, so they capture the paths by value;
        // references would dangle.
        const auto copies = [=] {
            bool ok = QDir().mkpath(undo);
            for (const QString& name : QDir(previous).entryList(QDir::Files))
                ok = ok && QFile::copy(previous + name, undo + name);
            return ok;
        };
        QTest::newRow("copies made, no journal") << CutStep(copies) << false;
        // Once the journal is there the undo counts as begun and the next start has to finish it,
        // here with one model moved and the rest still in the undo directory. The old file is
        // removed first because QFile::rename() does not overwrite.
        QTest::newRow("journal written, one model moved") << CutStep([=] {
            return copies() && TestFiles::write(journal, "undo") &&
                   QFile::remove(QLatin1String(MERhandler::kArousalModel)) &&
                   QFile::rename(undo + QStringLiteral("arousal_model.svm"),
                                 QLatin1String(MERhandler::kArousalModel));
        }) << true;
        // The files are all in place but values.tsv still lies among the copies, so the next start
        // has only the songs' values left to put back.
        QTest::newRow("every file moved, values not stored") << CutStep([=] {
            bool ok = copies() && TestFiles::write(journal, "undo");
            for (const QString& name :
                 {QStringLiteral("arousal_model.svm"), QStringLiteral("valence_model.svm"),
                  QStringLiteral("norm.dat")})
                ok = ok && QFile::remove(QStringLiteral("./resources/mer_data/") + name) &&
                     QFile::rename(undo + name, QStringLiteral("./resources/mer_data/") + name);
            return ok;
        }) << true;
    }

    void anUndoCutShortIsWholeAtTheNextStart()
    {
        QFETCH(CutStep, cut);
        QFETCH(bool, undone);
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        // Forces song 0 to be read again, which changes the normalisation table. Otherwise it
        // would be the same before and after, and a table left out by the recovery would go
        // unnoticed.
        QVERIFY(QFile::remove(MERhandler::cacheFilePath(song(0)->id())));
        const Snapshot before = snapshot();
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        const Snapshot after = snapshot();
        m_ds.reset();
        QVERIFY(cut());
        QVERIFY(restart());
        verifySame(snapshot(), undone ? before : after);
        // An undo that was finished is used up; one that never began can still be asked for. In
        // both cases the journal and the copies have to be gone.
        QCOMPARE(m_ds->canUndoRetrain(), !undone);
        QVERIFY(!QFile::exists(QStringLiteral("./resources/mer_data/swap.journal")));
        QVERIFY(!QDir(QStringLiteral("./resources/mer_data/undo")).exists());
    }

    // Ended while the new models were checked: the table the training rewrote
    // goes back, and nothing else changed.
    void aRetrainingCutShortLeavesTheModelsAsTheyWere()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        const Snapshot before = snapshot();
        m_ds.reset();
        // Staging begins before the table is overwritten: the start that follows can bring the old
        // table back only if it was set aside by then.
        QVERIFY(RetrainStore::beginStaging());
        QVERIFY(TestFiles::write(kNorm, "Mean_Centroid\t0\t1\n"));
        QVERIFY(TestFiles::write(RetrainStore::stagedArousalModel(), "half written"));
        QVERIFY(restart());
        verifySame(snapshot(), before);
        QVERIFY(!QDir(RetrainStore::stagingDir()).exists());
        QVERIFY(!m_ds->canUndoRetrain());
    }

    void aDamagedKeptCopyIsNotPutBack()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        const Snapshot after = snapshot();
        // The line has an id and three values where a song has four, so it cannot be read as a
        // whole record. Undo has to notice before it touches a file, which is why no journal may
        // exist afterwards.
        QVERIFY(TestFiles::write(RetrainStore::previousDir() + QStringLiteral("values.tsv"),
                                 "1\t0.5\t0.5\t0.5\n"));
        QVERIFY(!m_ds->undoRetrain());
        verifySame(snapshot(), after);
        QVERIFY(!QFile::exists(QStringLiteral("./resources/mer_data/swap.journal")));
    }

    void fewPlacedSongs_data()
    {
        QTest::addColumn<int>("placed");
        QTest::newRow("none") << 0;
        // Below five, every song is a fold of its own.
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }

    void fewPlacedSongs()
    {
        QFETCH(int, placed);
        QVERIFY(open(m_agreeing));
        placeAgreeing(placed);
        const Snapshot before = snapshot();
        const RetrainOutcome outcome = m_ds->guardedReTrainModels();
        QCOMPARE(outcome.placedSongs, placed);
        // Below five placed songs the folds equal their number, down to none at all.
        QCOMPARE(outcome.folds, placed);
        if (placed == 0) {
            QCOMPARE(outcome.verdict, RetrainOutcome::NoPlacedSongs);
            QCOMPARE(
                outcome.message(),
                QStringLiteral("Retrain not done: no song has been placed by hand yet, so the new "
                               "models cannot be checked; the current models stay."));
            verifySame(snapshot(), before);
            QVERIFY(!m_ds->canUndoRetrain());
            return;
        }
        QVERIFY(outcome.verdict == RetrainOutcome::Kept ||
                outcome.verdict == RetrainOutcome::Discarded);
        // A tie counts as kept: with both errors at 0.4 the new models stay. Which side wins with
        // one or three songs is left open, only the verdict, the errors and the offer to undo have
        // to agree.
        QCOMPARE(outcome.verdict == RetrainOutcome::Kept, outcome.newError <= outcome.currentError);
        QCOMPARE(m_ds->canUndoRetrain(), outcome.verdict == RetrainOutcome::Kept);
        if (outcome.verdict == RetrainOutcome::Discarded)
            verifySame(snapshot(), before);
    }

    // A new library has other songs under the same ids: what undo would
    // restore is not theirs.
    void aLibraryResetForgetsThePreviousModels()
    {
        QVERIFY(open(m_agreeing));
        placeAgreeing();
        QCOMPARE(m_ds->guardedReTrainModels().verdict, RetrainOutcome::Kept);
        QVERIFY(m_ds->canUndoRetrain());
        // The reset has to drop the kept models along with the songs and put the default model
        // back in use.
        m_ds->deleteAllSongs();
        QVERIFY(!m_ds->canUndoRetrain());
        QVERIFY(!m_ds->undoRetrain());
        QCOMPARE(TestFiles::read(QLatin1String(MERhandler::kArousalModel)),
                 TestFiles::read(QLatin1String(MERhandler::kDefaultArousalModel)));
    }
};

QTEST_MAIN(TestGuardedRetrain)
#include "tst_guardedretrain.moc"
