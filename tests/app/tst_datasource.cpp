// The data source on real parts, in a working directory of its own: the real
// database file, the analysis worker, the shipped models, tag readers and
// players on MP3s made by lame, and a real Curvewright drawing the images.
// One tracking client serves the process, so the cases run in order on one
// library.
#include "AudioFixtures.h"
#include "DataSource.h"
#include "ImportMark.h"
#include "LogCapture.h"
#include "MERhandler.h"
#include "MoodTagReader.h"
#include "Mp3Tags.h"
#include "MusicInfoDisplayer.h"
#include "SoundFiles.h"
#include "TIRProcessSingleton.h"
#include "TestFiles.h"
#include "TrackingFixture.h"
#include "TrackingMusic.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <taglib/fileref.h>

#include <memory>
#include <thread>

namespace {

const QString kDb = QStringLiteral("resources/mood.db");

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

class Displayer : public MusicInfoDisplayer
{
public:
    QList<MusicInfo*> shown;
    void display(MusicInfo* mi) override { shown << mi; }
};

// Rows of the songs table as another program would read them.
QList<QVariantList> dbRows(const QString& statement)
{
    QList<QVariantList> rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(kDb);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(statement);
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < q.record().count(); ++c)
                    row << q.value(c);
                rows << row;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return rows;
}

int storedSongs()
{
    const auto rows = dbRows(QStringLiteral("SELECT count(*) FROM songs"));
    return rows.isEmpty() ? -1 : rows.first().first().toInt();
}

QStringList files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestDataSource : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_socketDir;
    LogCapture m_log;
    std::unique_ptr<DataSource> m_ds;
    QString m_lib;

    QString lib(const char* rel) const { return m_lib + QLatin1Char('/') + U(rel); }

    bool encode(const QString& wav, const QString& mp3, const QStringList& options)
    {
        return QDir().mkpath(QFileInfo(mp3).path()) && AudioFixtures::encodeMp3(wav, mp3, options);
    }

    // The last state the data source reported; waits for a rest at 0.
    bool waitForRest(QSignalSpy& working, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (!working.isEmpty() && !working.last().at(0).toBool() &&
                working.last().at(1).toInt() == 0)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    MusicInfo* song(const QString& title) const
    {
        for (MusicInfo* mi : m_ds->getMusicList())
            if (mi->title() == title)
                return mi;
        return nullptr;
    }

    QStringList titles() const
    {
        QStringList t;
        for (const MusicInfo* mi : m_ds->getMusicList())
            t << mi->title();
        t.sort();
        return t;
    }

private slots:
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        QVERIFY(m_work.isValid() && m_socketDir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_socketDir.path()));
        // A sink that plays in real time, so that a song is still playing while it is handled.
        qputenv("PHONON_GST_AUDIOSINK", "fake");
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));

        // A small library as users have it: non-ASCII names, an untitled file,
        // ID3v1 and APE tags, cover art without an info frame, a skipped "MP3".
        m_lib = m_work.filePath(QStringLiteral("música"));
        // Songs that sound different, so that retraining can tell them apart.
        using namespace AudioFixtures;
        const double r = 44100, s = 10.0;
        const std::vector<std::vector<float>> music{
            TrackingMusic::calmThenLively(s), scaled(harmonicTone(110, 4, r, s), 0.3),
            noise(r, s, 0.8, 7), harmonicTone(880, 8, r, s),
            concat(sine(220, r, s / 2, 0.2), noise(r, s / 2, 0.5, 3))};
        QStringList wavs;
        for (std::size_t i = 0; i < music.size(); ++i) {
            wavs << m_work.filePath(QStringLiteral("song%1.wav").arg(i));
            QVERIFY(AudioFixtures::writeWav(wavs.last(), music[i], 44100, 2));
        }
        QVERIFY(encode(wavs[0], lib("a/Canción de cuna.mp3"),
                       {U("--tt"), U("Canción"), U("--ta"), U("Zoë"), U("--tl"), U("Cuna"),
                        U("--add-id3v2")}));
        QVERIFY(encode(wavs[1], lib("a/sub/雨の歌.mp3"), {}));
        QVERIFY(encode(wavs[1], lib("a/skip.MP3"), {U("--tt"), U("Skipped")}));
        QVERIFY(encode(wavs[2], lib("ab/rock.mp3"),
                       {U("--id3v1-only"), U("--tt"), U("Rock"), U("--ta"), U("Band")}));
        const QString bare3 = m_work.filePath(QStringLiteral("bare3.mp3"));
        const QString bare4 = m_work.filePath(QStringLiteral("bare4.mp3"));
        QVERIFY(encode(wavs[3], bare3, {U("-t")}));
        QVERIFY(encode(wavs[4], bare4, {U("-t")}));
        QVERIFY(TestFiles::write(lib("ab/covered.mp3"),
                                 Mp3Tags::id3v2("Covered", 30000) + TestFiles::read(bare3)));
        QVERIFY(TestFiles::write(lib("ab/ape.mp3"),
                                 TestFiles::read(bare4) + Mp3Tags::apev2("Ape Song", 2000)));
    }

    void cleanupTestCase()
    {
        m_ds.reset();
        if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
            client->terminate();
        QVERIFY(TrackingFixture::curvewrightChildren().isEmpty());
    }

    void importsAFolderTree()
    {
        m_ds.reset(new DataSource);
        QSignalSpy working(m_ds.get(), &SongListSource::isWorking);
        QSignalSpy added(m_ds.get(), &SongListSource::nNewSongs);
        // Folder a/sub also on its own: its songs are analysed twice, kept once.
        m_ds->addMusicLibraryFolders({lib("a"), lib("ab"), lib("a/sub"), lib("a")});
        QCOMPARE(m_ds->getMusicFolders(), (QStringList{lib("a"), lib("ab"), lib("a/sub")}));
        QCOMPARE(
            m_log.messages(QStringLiteral("INFO")).filter(QStringLiteral("Added the dir")).size(),
            3);

        // The last images arrive after the last song; the watchdog sees them.
        QVERIFY2(waitForRest(working, 180000),
                 qPrintable(m_log.all().join(QLatin1Char('\n')).right(3000)));
        QCOMPARE(titles(),
                 (QStringList{U("Ape Song"), U("Canción"), U("Covered"), U("Rock"), U("雨の歌")}));
        QCOMPARE(m_ds->songCount(), 5);
        int sum = 0;
        for (const QList<QVariant>& n : added)
            sum += n.at(0).toInt();
        QCOMPARE(sum, 5);
        QCOMPARE(song(U("Canción"))->artist(), U("Zoë"));
        QCOMPARE(song(U("Canción"))->album(), U("Cuna"));
        QCOMPARE(song(U("Rock"))->artist(), U("Band"));

        QCOMPARE(storedSongs(), 5);
        for (MusicInfo* mi : m_ds->getMusicList()) {
            QVERIFY(mi->id() >= 0);
            QVERIFY(qAbs(mi->duration() - 10.0) < 0.2);
            QVERIFY(mi->arousal() >= -1 && mi->arousal() <= 1);
            QVERIFY(mi->valence() >= -1 && mi->valence() <= 1);
            QCOMPARE(mi->predictedArousal(), mi->arousal());
            QVERIFY2(QFile::exists(MERhandler::cacheFilePath(mi->id())),
                     qPrintable(mi->fileName()));
            QVERIFY2(QFile::exists(MERhandler::trackingImagePath(mi->id())),
                     qPrintable(mi->fileName()));
        }
        // The values are the models' for the song's own features, not placeholders.
        MusicInfo* rain = song(U("雨の歌"));
        MusicInfo copy(*rain);
        QVERIFY(MERhandler(&copy).predictMood());
        // The cache keeps the features as text, to a few digits.
        QVERIFY(qAbs(copy.arousal() - rain->arousal()) < 1e-5);
        QVERIFY(qAbs(copy.valence() - rain->valence()) < 1e-5);

        QVERIFY(!QFile::exists(MERhandler::cacheFilePath(-1)));
        QVERIFY(!QFile::exists(MERhandler::trackingImagePath(-1)));
        QCOMPARE(TestFiles::lines(QStringLiteral("resources/tirbuffer.txt")).size(), 0);
        QCOMPARE(m_ds->blacklistedCount(), 0);
        // Before the generator has blacklisted anything, its file does not exist.
        const QStringList errors = m_log.messages(QStringLiteral("ERROR"))
                                       .filter(QRegularExpression(QStringLiteral(
                                           "^(?!\\[TaksPersistenceManager::getBacklist\\] "
                                           "Could not open the file 'resources/blacklist.txt')")));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void aSecondStartLoadsTheLibraryWithoutAnalysis()
    {
        QMap<int, QPair<double, double>> before;
        for (const MusicInfo* mi : m_ds->getMusicList())
            before[mi->id()] = qMakePair(mi->arousal(), mi->valence());
        const QStringList folders = m_ds->getMusicFolders();
        m_ds.reset();
        const int tasks =
            m_log.messages(QStringLiteral("INFO")).filter(QStringLiteral("Received task")).size();

        m_ds.reset(new DataSource);
        m_ds->setMusicFolders(folders);
        QSignalSpy loaded(m_ds.get(), &SongListSource::newMusicsAvailable);
        QVERIFY(loaded.wait(10000));
        QMap<int, QPair<double, double>> after;
        for (const MusicInfo* mi : m_ds->getMusicList())
            after[mi->id()] = qMakePair(mi->arousal(), mi->valence());
        QCOMPARE(after, before);
        QCOMPARE(
            m_log.messages(QStringLiteral("INFO")).filter(QStringLiteral("Received task")).size(),
            tasks);
    }

    // Numbers are given again after a reset or a removal: tempos loaded for
    // a number that now holds another file give that file nothing.
    void temposOfAnotherFileAreNotTaken()
    {
        MusicInfo* rock = song(U("Rock"));
        MusicInfo* rain = song(U("雨の歌"));
        QVERIFY(rock && rain);
        const double rockTempo = rock->tempo();
        const double rainTempo = rain->tempo();
        auto restore = qScopeGuard([&] {
            rock->setTempo(rockTempo);
            rain->setTempo(rainTempo);
        });
        rock->setTempo(0.0);
        rain->setTempo(0.0);
        QSignalSpy updated(m_ds.get(), &SongListSource::songListUpdated);
        const QList<TempoTable::Row> loaded{{rock->id(), lib("ab/gone.mp3"), 99.0},
                                            {rain->id(), rain->fileName(), 88.0}};
        QVERIFY(QMetaObject::invokeMethod(m_ds.get(), "temposLoaded", Qt::DirectConnection,
                                          Q_ARG(QList<TempoTable::Row>, loaded)));
        QVERIFY(!rock->hasTempo());
        QCOMPARE(rain->tempo(), 88.0);
        QCOMPARE(updated.size(), 1);
    }

    void quadrantsCountShownSongs()
    {
        const QList<int> counts = m_ds->getQuadrantCounts();
        QCOMPARE(counts.size(), 4);
        QCOMPARE(counts[0] + counts[1] + counts[2] + counts[3], 5);
    }

    void retrainWaitsForTheImportAndMovesSongsTowardTheirCorrections()
    {
        const QByteArray factory = TestFiles::read(QLatin1String(MERhandler::kArousalModel));
        // The user moves two songs far from where the models put them; the
        // others keep the models' values.
        QMap<MusicInfo*, QPointF> corrections;
        for (const QString& title : {U("Rock"), U("雨の歌")}) {
            MusicInfo* mi = song(title);
            const QPointF to(mi->valence() > 0 ? -0.8 : 0.8, mi->arousal() > 0 ? -0.8 : 0.8);
            corrections[mi] = to;
            mi->setValence(to.x());
            mi->setArousal(to.y());
            m_ds->persist(mi);
        }
        QMap<MusicInfo*, double> before;
        for (MusicInfo* mi : corrections.keys())
            before[mi] =
                QLineF(QPointF(mi->predictedValence(), mi->predictedArousal()), corrections[mi])
                    .length();

        // A song in analysis on the worker holds the library for a while.
        QSignalSpy status(m_ds.get(), &SongListSource::statusMessage);
        std::atomic<bool> held{false};
        std::thread worker([&] {
            std::lock_guard<std::recursive_mutex> lock(MERhandler::libraryMutex());
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
        while (!held)
            std::this_thread::yield();
        QVERIFY(m_ds->reTrainModels());
        worker.join();
        QCOMPARE(status.size(), 1);
        QVERIFY(m_log.messages(QStringLiteral("INFO"))
                    .contains(QStringLiteral("[DataSource::reTrainModels] Re train finished. ")));

        QVERIFY(TestFiles::read(QLatin1String(MERhandler::kArousalModel)) != factory);
        for (MusicInfo* mi : corrections.keys()) {
            const double after =
                QLineF(QPointF(mi->valence(), mi->arousal()), corrections[mi]).length();
            QVERIFY2(
                after < before[mi] - 0.2,
                qPrintable(
                    QStringLiteral("%1: %2 -> %3").arg(mi->title()).arg(before[mi]).arg(after)));
        }
        // Every song is stored as shown.
        for (const MusicInfo* mi : m_ds->getMusicList()) {
            const auto rows = dbRows(QStringLiteral("SELECT user_changed_classification_value "
                                                    "FROM continuous_classification_values "
                                                    "WHERE id_song = %1 ORDER BY id_axis")
                                         .arg(mi->id()));
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[0].first().toDouble(), mi->arousal());
            QCOMPARE(rows[1].first().toDouble(), mi->valence());
        }
    }

    void retrainLeavesOutSongsWithoutFeatures_data()
    {
        QTest::addColumn<bool>("fileGone");
        QTest::newRow("file gone") << true;
        // Still there but unreadable: found out only while training.
        QTest::newRow("file corrupt") << false;
    }

    void retrainLeavesOutSongsWithoutFeatures()
    {
        QFETCH(bool, fileGone);
        // Its values cannot be paired with its features: the cache is gone too.
        MusicInfo* covered = song(U("Covered"));
        const QString kept = covered->fileName() + QStringLiteral(".kept");
        QVERIFY(QFile::rename(covered->fileName(), kept));
        if (!fileGone)
            QVERIFY(TestFiles::write(covered->fileName(), QByteArray(4096, 'x')));
        const QString cache = MERhandler::cacheFilePath(covered->id());
        QVERIFY(QFile::rename(cache, cache + QStringLiteral(".kept")));
        const auto restore = qScopeGuard([&] {
            QFile::remove(covered->fileName());
            QFile::rename(kept, covered->fileName());
            QFile::rename(cache + QStringLiteral(".kept"), cache);
        });
        const QByteArray model = TestFiles::read(QLatin1String(MERhandler::kValenceModel));
        const double arousal = covered->arousal();
        MusicInfo* rock = song(U("Rock"));
        rock->setValence(rock->valence() > 0 ? -0.7 : 0.7);
        const double corrected = rock->valence();

        QSignalSpy status(m_ds.get(), &SongListSource::statusMessage);
        QVERIFY(m_ds->reTrainModels());
        QCOMPARE(status.size(), 1);
        QVERIFY2(status.first().first().toString().contains(QLatin1String("1 of 5 songs")),
                 qPrintable(status.first().first().toString()));
        // The others were learnt from and re-placed by the new models.
        QVERIFY(TestFiles::read(QLatin1String(MERhandler::kValenceModel)) != model);
        QVERIFY(rock->valence() != corrected);
        // Its prediction fails without features: it keeps its place.
        QCOMPARE(covered->arousal(), arousal);
    }

    void aBatchAddsOnlyNewSongsOfLibraryFolders()
    {
        QSignalSpy fresh(m_ds.get(), &SongListSource::newMusicsAvailable);
        QSignalSpy counted(m_ds.get(), &SongListSource::nNewSongs);
        auto* known = new MusicInfo(*song(U("Rock")));
        known->setId(-1);
        auto* outside = new MusicInfo(-1, U("O"), U("O"), U("O"), U("O"), U("O"),
                                      m_work.filePath(QStringLiteral("elsewhere/o.mp3")), 10, 0, 0);
        // A sibling whose name only starts like a library folder's.
        auto* sibling =
            new MusicInfo(-1, U("S"), U("S"), U("S"), U("S"), U("S"), lib("abc/s.mp3"), 10, 0, 0);
        m_ds->addMis({known, outside, sibling});
        QCOMPARE(m_ds->songCount(), 5);
        QVERIFY(fresh.isEmpty() && counted.isEmpty());
        QVERIFY(m_log.messages(QStringLiteral("INFO"))
                    .contains(QStringLiteral("[DataSource::addMis]  0  added to the library. ")));

        // A file whose tags could not be read is counted but shown nowhere.
        QVERIFY(TestFiles::write(lib("a/broken.mp3"), "not audio"));
        const QList<int> quadrants = m_ds->getQuadrantCounts();
        m_ds->addMis({new MusicInfo(-1, U("ND"), U("ND"), U("ND"), U("ND"), U("ND"),
                                    lib("a/broken.mp3"), 0, 0.5, 0.5)});
        QCOMPARE(m_ds->songCount(), 6);
        QCOMPARE(m_ds->getMusicList().size(), 5);
        QCOMPARE(m_ds->getQuadrantCounts(), quadrants);
    }

    void removingAFolderKeepsItsNamesakes()
    {
        QSignalSpy leaving(m_ds.get(), &SongListSource::songsAboutToBeRemoved);
        QSignalSpy updated(m_ds.get(), &SongListSource::songListUpdated);
        QList<int> goneIds;
        for (const MusicInfo* mi : m_ds->getMusicList())
            if (mi->fileName().startsWith(lib("a/")))
                goneIds << mi->id();
        QCOMPARE(goneIds.size(), 2);

        m_ds->removeMusicLibraryFolder(lib("a/su"));
        QCOMPARE(m_ds->songCount(), 6);
        m_ds->removeMusicLibraryFolder(lib("a"));
        QCOMPARE(m_ds->getMusicFolders(), QStringList{lib("ab")});
        QCOMPARE(titles(), (QStringList{U("Ape Song"), U("Covered"), U("Rock")}));
        QCOMPARE(leaving.size(), 1);
        QCOMPARE(leaving.first().first().value<MusicInfoList>().size(), 3);
        QCOMPARE(updated.size(), 1);
        QCOMPARE(storedSongs(), 3);
        for (int id : goneIds) {
            QVERIFY(!QFile::exists(MERhandler::cacheFilePath(id)));
            QVERIFY(!QFile::exists(MERhandler::trackingImagePath(id)));
        }
    }

    void aFolderRemovedDuringItsImportLeavesNothing_data()
    {
        QTest::addColumn<bool>("afterFirstSong");
        QTest::newRow("before its walk") << false;
        QTest::newRow("after its first song") << true;
    }

    void aFolderRemovedDuringItsImportLeavesNothing()
    {
        QFETCH(bool, afterFirstSong);
        const QString late = afterFirstSong ? lib("later") : lib("late");
        const QStringList names{U("one.mp3"),  U("deep/two.mp3"), U("deep/er/three.mp3"),
                                U("four.mp3"), U("five.mp3"),     U("six.mp3")};
        for (const QString& name : names) {
            QVERIFY(QDir().mkpath(QFileInfo(late + QLatin1Char('/') + name).path()));
            QVERIFY(QFile::copy(lib("ab/rock.mp3"), late + QLatin1Char('/') + name));
        }
        const QStringList images = files(QStringLiteral("resources/moodtrack"));
        QSignalSpy working(m_ds.get(), &SongListSource::isWorking);
        QSignalSpy added(m_ds.get(), &SongListSource::nNewSongs);
        m_ds->addMusicLibraryFolders({late});
        if (afterFirstSong)
            QVERIFY(added.wait(60000));
        m_ds->removeMusicLibraryFolder(late);
        // At rest: the worker idle, no image left to draw, the watchdog's last look taken.
        QVERIFY(waitForRest(working, 120000));
        QCOMPARE(m_ds->songCount(), 3);
        QCOMPARE(storedSongs(), 3);
        for (const MusicInfo* mi : m_ds->getMusicList())
            QVERIFY(!mi->fileName().startsWith(late));
        QCOMPARE(files(QStringLiteral("resources/moodtrack")), images);
        QCOMPARE(files(QLatin1String(MERhandler::kCacheDir)).size(), 3);
    }

    // The worker's report that it is idle may be queued while another
    // folder is added; that folder's import has not ended, and stays marked
    // for the next start until it has.
    void aFolderAddedWhileTheWorkerTurnsIdleStaysMarked()
    {
        const QString empty = lib("empty"), next = lib("next");
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(QDir().mkpath(next));
        QVERIFY(QFile::copy(lib("ab/rock.mp3"), next + QStringLiteral("/rock again.mp3")));
        QSignalSpy working(m_ds.get(), &SongListSource::isWorking);
        m_ds->addMusicLibraryFolders({empty});
        // No events handled here: the worker's idle report waits in the queue.
        QThread::msleep(1000);
        m_ds->addMusicLibraryFolders({next});
        QCOMPARE(ImportMark().folders(), (QStringList{empty, next}));
        QCoreApplication::sendPostedEvents(m_ds.get(), QEvent::MetaCall);
        // The stale report came (else this proves nothing), and left the mark.
        QVERIFY((!working.isEmpty() && !working.first().at(0).toBool()) ||
                (working.size() > 1 && !working.at(1).at(0).toBool()));
        QVERIFY(ImportMark().folders().contains(next));

        // The stale report may already read as a rest; the song's arrival ends it.
        QTRY_VERIFY_WITH_TIMEOUT(m_ds->songCount() == 4, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(ImportMark().folders().isEmpty(), 10000);
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kSongPath)));
        QVERIFY(waitForRest(working, 60000));
        m_ds->removeMusicLibraryFolder(empty);
        m_ds->removeMusicLibraryFolder(next);
    }

    // A close right after an import ended, its idle report still queued:
    // the import is not taken for cut short, to be walked again at the next start.
    void aCloseWhileTheLastIdleReportWaitsEndsTheImport()
    {
        const QString empty = lib("empty too");
        QVERIFY(QDir().mkpath(empty));
        const QStringList folders = m_ds->getMusicFolders();
        m_ds->addMusicLibraryFolders({empty});
        QThread::msleep(1000);
        m_ds.reset();
        QVERIFY(ImportMark().folders().isEmpty());

        m_ds.reset(new DataSource);
        m_ds->setMusicFolders(folders);
        QSignalSpy loaded(m_ds.get(), &SongListSource::newMusicsAvailable);
        QVERIFY(loaded.wait(10000));
    }

    void playsPausesSeeksAndFinishes()
    {
        Displayer displayer;
        m_ds->addMusicDisplayer(&displayer);
        QSignalSpy ticks(m_ds.get(), &SongListSource::musicTick);
        QSignalSpy finished(m_ds.get(), &SongListSource::musicFinished);
        MusicInfo* rock = song(U("Rock"));
        MusicInfo other(*rock);
        // Any record of the same file plays the library's own.
        m_ds->play(&other);
        QCOMPARE(m_ds->currentSong(), rock);
        QCOMPARE(displayer.shown, QList<MusicInfo*>{rock});
        QVERIFY(m_ds->isPlaying());
        QVERIFY(ticks.wait(5000));
        m_ds->tooglePlayPause();
        QVERIFY(!m_ds->isPlaying());
        m_ds->tooglePlayPause();
        QVERIFY(m_ds->isPlaying());
        m_ds->seek(0.85);
        QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty() && ticks.last().at(0).toReal() > 8.0, 10000);
        QVERIFY(finished.wait(10000));

        m_ds->play(rock);
        m_ds->stop();
        QTRY_VERIFY(m_ds->currentSong() == nullptr);
        QVERIFY(!m_ds->isPlaying());
        // Without a player the controls do nothing.
        m_ds->play();
        m_ds->seek(0.5);
        m_ds->tooglePlayPause();
        QVERIFY(!m_ds->isPlaying());
        MusicInfo stranger(-1, U("X"), U("X"), U("X"), U("X"), U("X"), U("/nowhere.mp3"), 1, 0, 0);
        m_ds->play(&stranger);
        QVERIFY(m_ds->currentSong() == nullptr);
        QCOMPARE(displayer.shown.size(), 2);
    }

    void stoppingDuringAnImportEndsAfterTheCurrentSong()
    {
        // Songs long enough that analysing all of them takes several seconds.
        const QString many = lib("many");
        const QString wav = m_work.filePath(QStringLiteral("minute.wav"));
        QVERIFY(AudioFixtures::writeWav(wav, AudioFixtures::noise(22050, 60, 0.5, 9), 22050));
        QVERIFY(encode(wav, many + QStringLiteral("/0.mp3"), {}));
        for (int i = 1; i < 40; ++i)
            QVERIFY(QFile::copy(many + QStringLiteral("/0.mp3"),
                                QStringLiteral("%1/%2.mp3").arg(many).arg(i)));
        QSignalSpy added(m_ds.get(), &SongListSource::nNewSongs);
        m_ds->addMusicLibraryFolders({many});
        QVERIFY(added.wait(60000));
        m_ds->stopWork();
        const int stored = storedSongs();
        QVERIFY2(stored < 3 + 40, qPrintable(QString::number(stored)));
        QTest::qWait(500);
        QCOMPARE(storedSongs(), stored);
    }

    void deletingAllRestoresTheFactoryState()
    {
        m_ds->deleteAllSongs();
        QCOMPARE(storedSongs(), 0);
        QVERIFY(m_ds->getMusicFolders().isEmpty());
        QCOMPARE(files(QLatin1String(MERhandler::kCacheDir)), QStringList());
        QCOMPARE(files(QStringLiteral("resources/moodtrack")),
                 QStringList{QStringLiteral("default.PNG")});
        QCOMPARE(TestFiles::read(QLatin1String(MERhandler::kArousalModel)),
                 TestFiles::read(QLatin1String(MERhandler::kDefaultArousalModel)));
        QCOMPARE(TestFiles::read(QLatin1String(MERhandler::kValenceModel)),
                 TestFiles::read(QLatin1String(MERhandler::kDefaultValenceModel)));
        QVERIFY(!QFile::exists(QStringLiteral("resources/tirbuffer.txt")));
    }

    // The close: the worker stopped, then the data source deleted with the
    // batch of the song in hand still queued to it. The song is stored, so no
    // later start imports it again: its file gets its tags at this close.
    void theLastBatchBeforeACloseIsTagged()
    {
        const QString folder = lib("closing");
        const QString path = folder + QStringLiteral("/last.flac");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(
            SoundFiles::write(path, SoundFiles::Format::Flac,
                              AudioFixtures::concat(AudioFixtures::harmonicTone(220, 6, 48000, 8),
                                                    AudioFixtures::noise(48000, 8, 0.5, 2)),
                              48000));
        // A worker of its own: the last one was stopped above.
        m_ds.reset(new DataSource);
        QSignalSpy loaded(m_ds.get(), &SongListSource::newMusicsAvailable);
        QVERIFY(loaded.wait(10000));
        m_ds->setMoreFormats(true);
        m_ds->setMoodTagsWritten(true);
        m_ds->addMusicLibraryFolders({folder});
        // No events handled here from now on: the batch stays queued.
        QElapsedTimer clock;
        clock.start();
        const auto finished = [this] {
            return m_log.messages(QStringLiteral("INFO"))
                .filter(QStringLiteral("[DiskIOBot::audioHandlerGotReady] Finished song"))
                .filter(QStringLiteral("last.flac"))
                .size();
        };
        while (finished() == 0 && clock.elapsed() < 120000)
            QThread::msleep(20);
        QCOMPARE(finished(), 1);
        m_ds->stopWork();
        QVERIFY(m_ds->getMusicList().isEmpty());
        m_ds.reset();
        QCOMPARE(storedSongs(), 1);
        const QByteArray name = QFile::encodeName(path);
        TagLib::FileRef ref(name.constData(), false);
        QVERIFY(!ref.isNull());
        QVERIFY2(MoodTagReader::read(ref.file(), path).has_value(),
                 "the song is in the library but its file has no mood tags");
    }
};

QTEST_MAIN(TestDataSource)
#include "tst_datasource.moc"
