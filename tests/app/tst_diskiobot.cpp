// The analysis worker on its own thread, walking real folders of MP3s made by
// lame and storing the songs in a real database. No mood analysis runs here
// (the songs keep their placeholders); the import test of the data source
// covers the analysis.
#include "AudioFixtures.h"
#include "AudioHandler.h"
#include "DatabaseFixture.h"
#include "DiskIOBot.h"
#include "ImportMark.h"
#include "SQLiteDAOMusicInfo.h"
#include "SoundFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QList<int> repeated(int value, int times)
{
    return QVector<int>(times, value).toList();
}

// What the worker emitted, received on the test's thread in emission order.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QList<MusicInfoList> batches;
    QList<QPair<bool, int>> states;
    QList<int> allDone;

    ~Recorder() override
    {
        for (const MusicInfoList& batch : qAsConst(batches))
            qDeleteAll(batch);
    }
    QStringList fileNames() const
    {
        QStringList names;
        for (const MusicInfoList& batch : batches)
            for (const MusicInfo* mi : batch)
                names << mi->fileName();
        return names;
    }
    QList<int> batchSizes() const
    {
        QList<int> sizes;
        for (const MusicInfoList& batch : batches)
            sizes << batch.size();
        return sizes;
    }
    int songCount() const { return fileNames().size(); }

public slots:
    void batch(MusicInfoList list) { batches << list; }
    void state(bool working, int pending) { states << qMakePair(working, pending); }
    void tasksDone(int taken) { allDone << taken; }
};

// Notes, while each song is analysed, which song the import mark names.
class MarkReadingAnalysis : public SongMoodAnalysis
{
public:
    MarkReadingAnalysis(MusicInfo* mi, QStringList* seen) : m_mi(mi), m_seen(seen) {}
    bool predictMood() override
    {
        const QStringList inHand = TestFiles::lines(QLatin1String(ImportMark::kSongPath));
        *m_seen << QFileInfo(m_mi->fileName()).fileName() + QLatin1Char('=') +
                       (inHand.isEmpty() ? QString() : QFileInfo(inHand.first()).fileName());
        return false;
    }
    void saveFeatureCache() override {}

private:
    MusicInfo* m_mi;
    QStringList* m_seen;
};

// The jobs the tag readers send, from the worker thread.
QMutex g_jobsLock;
QStringList g_jobs;

QStringList jobs()
{
    QMutexLocker lock(&g_jobsLock);
    return g_jobs;
}

} // namespace

class TestDiskIOBot : public QObject
{
    Q_OBJECT

    QTemporaryDir m_music;
    QString m_song;
    // The same tone in the formats beside MP3, by extension.
    QMap<QString, QString> m_others;
    std::unique_ptr<DatabaseFixture> m_db;
    std::unique_ptr<SQLiteDAOMusicInfo> m_dao;
    std::unique_ptr<DiskIOBot> m_bot;
    std::unique_ptr<Recorder> m_rec;

    // A copy of the test song with its own title tag would need lame per
    // file; the walk only needs readable MP3s, so files share one encoding.
    void copySong(const QString& path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::copy(m_song, path));
    }

    QString folder(const QString& name) const { return m_music.filePath(name); }

    void startBot()
    {
        m_bot.reset(new DiskIOBot(m_dao.get()));
        m_bot->moveToThread(m_bot.get());
        m_rec.reset(new Recorder);
        connect(m_bot.get(), &DiskIOBot::bathFinished, m_rec.get(), &Recorder::batch,
                Qt::QueuedConnection);
        connect(m_bot.get(), &DiskIOBot::isWorking, m_rec.get(), &Recorder::state,
                Qt::QueuedConnection);
        connect(m_bot.get(), &DiskIOBot::allTasksDone, m_rec.get(), &Recorder::tasksDone,
                Qt::QueuedConnection);
        m_bot->start();
    }

    void call(const char* slot, const QString& arg)
    {
        QVERIFY(QMetaObject::invokeMethod(m_bot.get(), slot, Qt::QueuedConnection,
                                          Q_ARG(QString, arg)));
    }

    // Idle again: the last state says nothing is pending.
    bool idle() const
    {
        return !m_rec->states.isEmpty() && m_rec->states.last() == qMakePair(false, 0);
    }

    void waitForSongs(int n)
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_rec->songCount() == n && idle(), 60000);
        // Nothing more arrives.
        QTest::qWait(100);
        QCOMPARE(m_rec->songCount(), n);
    }

private slots:
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        QVERIFY(m_music.isValid());
        const QString wav = m_music.filePath(QStringLiteral("tone.wav"));
        QVERIFY(AudioFixtures::writeWav(wav, AudioFixtures::sine(440, 22050, 0.5), 22050));
        m_song = m_music.filePath(QStringLiteral("song.bin"));
        QVERIFY(AudioFixtures::encodeMp3(
            wav, m_song,
            {QStringLiteral("--tt"), QStringLiteral("Tone"), QStringLiteral("--add-id3v2")}));
        const std::vector<float> tone = AudioFixtures::sine(440, 48000, 0.5);
        const QList<QPair<QString, SoundFiles::Format>> formats{
            {QStringLiteral("flac"), SoundFiles::Format::Flac},
            {QStringLiteral("ogg"), SoundFiles::Format::OggVorbis},
            {QStringLiteral("opus"), SoundFiles::Format::Opus},
            {QStringLiteral("wav"), SoundFiles::Format::Wav}};
        for (const auto& [ext, format] : formats) {
            const QString path = m_music.filePath(QStringLiteral("tone.") + ext);
            QVERIFY(SoundFiles::write(path, format, tone, 48000));
            QVERIFY(SoundFiles::tag(path, {QStringLiteral("Tone"), {}, {}, 0, {}}));
            m_others.insert(ext, path);
        }
        m_others.insert(QStringLiteral("oga"), m_others.value(QStringLiteral("ogg")));
        AudioHandler::setDefaultMoodAnalysis({});
        AudioHandler::setDefaultTrackingJobSender([](const QString& job) {
            QMutexLocker lock(&g_jobsLock);
            g_jobs << job;
        });
    }

    void init()
    {
        m_db.reset(new DatabaseFixture);
        QVERIFY(m_db->isValid());
        m_dao.reset(new SQLiteDAOMusicInfo);
        QMutexLocker lock(&g_jobsLock);
        g_jobs.clear();
    }

    void cleanup()
    {
        if (m_bot) {
            m_bot->quit();
            QVERIFY(m_bot->wait(10000));
            m_bot->stopProcessing();
        }
        m_bot.reset();
        m_rec.reset();
        m_dao.reset();
        m_db.reset();
    }

    void walksDepthFirstTakingNamesEndingInLowerCaseMp3()
    {
        const QString root = folder(QStringLiteral("walk"));
        for (const char* name : {"b.mp3", "A.mp3", "c.MP3", "dmp3", ".hidden.mp3", "x/x1.mp3",
                                 "y/y1.mp3", "y/z/z1.mp3", "Ñu/ñ.mp3"})
            copySong(root + QLatin1Char('/') + QString::fromUtf8(name));
        QVERIFY(TestFiles::write(root + QStringLiteral("/notes.txt"), "not music"));
        startBot();
        call("addTask", root);
        waitForSongs(7);

        // Sub-folders go to the front of the queue, so siblings come in
        // reverse name order, each walked to its bottom before the next.
        const QStringList expected{
            root + QStringLiteral("/A.mp3"),    root + QStringLiteral("/b.mp3"),
            root + QStringLiteral("/dmp3"),     root + QString::fromUtf8("/Ñu/ñ.mp3"),
            root + QStringLiteral("/y/y1.mp3"), root + QStringLiteral("/y/z/z1.mp3"),
            root + QStringLiteral("/x/x1.mp3")};
        QCOMPARE(m_rec->fileNames(), expected);
        // Every folder was opened before the first song finished: one song per batch.
        QCOMPARE(m_rec->batchSizes(), repeated(1, 7));
        QCOMPARE(m_rec->states.first(), qMakePair(true, 0));

        // Stored with their tags and ids, and one job each naming its id.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 7);
        QStringList expectedJobs;
        for (const MusicInfoList& batch : qAsConst(m_rec->batches)) {
            const MusicInfo* mi = batch.first();
            QVERIFY(mi->id() >= 0);
            QCOMPARE(mi->title(), QStringLiteral("Tone"));
            QVERIFY(qAbs(mi->duration() - 0.5) < 0.1);
            QVERIFY(mi->arousal() >= -1.0 && mi->arousal() < 1.0);
            QCOMPARE(mi->predictedArousal(), mi->arousal());
            QCOMPARE(mi->predictedValence(), mi->valence());
            expectedJobs << AudioHandler::trackingJob(*mi);
        }
        QCOMPARE(jobs(), expectedJobs);
    }

    // The formats beside MP3 follow the MP3 rule: the name's end as it is
    // (no upper case), no dot needed, and nothing after it.
    void takesNamesByTheMp3Rule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withMp3Only");
        QTest::addColumn<bool>("withMoreFormats");
        QTest::newRow("mp3") << "a.mp3" << true << true;
        QTest::newRow("MP3") << "a.MP3" << false << false;
        QTest::newRow("mp3 without a dot") << "amp3" << true << true;
        for (const char* ext : {"flac", "ogg", "oga", "opus", "wav"}) {
            const QString e = QString::fromLatin1(ext);
            QTest::addRow("%s", ext) << QStringLiteral("a.") + e << false << true;
            QTest::addRow("%s upper case", ext)
                << QStringLiteral("a.") + e.toUpper() << false << false;
            QTest::addRow("%s mixed case", ext)
                << QStringLiteral("a.") + e.left(1).toUpper() + e.mid(1) << false << false;
            QTest::addRow("%s without a dot", ext) << e << false << true;
            QTest::addRow("%s.txt", ext)
                << QStringLiteral("x.") + e + QStringLiteral(".txt") << false << false;
        }
        QTest::newRow("aac") << "a.m4a" << false << false;
        QTest::newRow("txt") << "notes.txt" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void takesNamesByTheMp3Rule()
    {
        QFETCH(QString, name);
        QFETCH(bool, withMp3Only);
        QFETCH(bool, withMoreFormats);
        QCOMPARE(DiskIOBot::takesFile(name, false), withMp3Only);
        QCOMPARE(DiskIOBot::takesFile(name, true), withMoreFormats);
    }

    // A real folder of every format: with the switch, each readable file is
    // stored with its tag and length; without it, the walk is as before.
    void walksTheFormatsTheSwitchTurnsOn_data()
    {
        QTest::addColumn<bool>("moreFormats");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("off") << false << QStringList{QStringLiteral("a.mp3")};
        QTest::newRow("on") << true
                            << QStringList{QStringLiteral("a.mp3"),  QStringLiteral("b.flac"),
                                           QStringLiteral("c.ogg"),  QStringLiteral("d.oga"),
                                           QStringLiteral("e.opus"), QStringLiteral("f.wav")};
    }
    void walksTheFormatsTheSwitchTurnsOn()
    {
        QFETCH(bool, moreFormats);
        QFETCH(QStringList, expected);
        const QString root =
            folder(QStringLiteral("formats-%1").arg(QLatin1String(QTest::currentDataTag())));
        copySong(root + QStringLiteral("/a.mp3"));
        for (const char* name :
             {"b.flac", "c.ogg", "d.oga", "e.opus", "f.wav", "G.FLAC", "H.Wav", "i.flac.txt"}) {
            const QString n = QString::fromLatin1(name);
            const QString ext = n.section(QLatin1Char('.'), 1, 1).toLower();
            QVERIFY(QFile::copy(m_others.value(ext), root + QLatin1Char('/') + n));
        }
        QVERIFY(TestFiles::write(root + QStringLiteral("/notes.txt"), "not music"));
        startBot();
        QVERIFY(QMetaObject::invokeMethod(m_bot.get(), "setMoreFormats", Qt::QueuedConnection,
                                          Q_ARG(bool, moreFormats)));
        call("addTask", root);
        waitForSongs(expected.size());
        QStringList names;
        for (const QString& f : m_rec->fileNames())
            names << QFileInfo(f).fileName();
        QCOMPARE(names, expected);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), expected.size());
        for (const MusicInfoList& batch : qAsConst(m_rec->batches)) {
            const MusicInfo* mi = batch.first();
            QVERIFY(mi->id() >= 0);
            QCOMPARE(mi->title(), QStringLiteral("Tone"));
            QVERIFY2(qAbs(mi->duration() - 0.5) < 0.1, qPrintable(mi->fileName()));
        }
        QCOMPARE(jobs().size(), expected.size());
    }

    void pendingBoundAndBatches()
    {
        const QString root = folder(QStringLiteral("big"));
        for (int f = 0; f < 25; ++f)
            for (int s = 0; s < 10; ++s)
                copySong(QStringLiteral("%1/f%2/s%3.mp3")
                             .arg(root)
                             .arg(f, 2, 10, QLatin1Char('0'))
                             .arg(s));
        startBot();
        call("addTask", root);
        waitForSongs(250);

        // Folders open until more than 100 songs are pending: eleven of ten.
        QCOMPARE(m_rec->states.at(1), qMakePair(true, 110));
        int most = 0;
        for (const auto& s : qAsConst(m_rec->states))
            most = std::max(most, s.second);
        QCOMPARE(most, 110);
        // While folders wait, full batches; the report that opens the last
        // folder still saw one waiting, so the next batch holds two; then singles.
        QList<int> sizes = repeated(10, 14);
        sizes << 2;
        sizes += repeated(1, 108);
        QCOMPARE(m_rec->batchSizes(), sizes);
        const QStringList names = m_rec->fileNames();
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 250);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 250);
        QCOMPARE(jobs().size(), 250);
    }

    void stopAbandonsPendingSongs()
    {
        const QString root = folder(QStringLiteral("stopped"));
        for (int s = 0; s < 30; ++s)
            copySong(QStringLiteral("%1/s%2.mp3").arg(root).arg(s));
        startBot();
        // Queued behind the walk and ahead of every tag reader's first step.
        call("addTask", root);
        QVERIFY(QMetaObject::invokeMethod(m_bot.get(), "stopProcessing", Qt::QueuedConnection));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 10000);
        QTest::qWait(300);
        QVERIFY(m_rec->batches.isEmpty());
        QCOMPARE(m_rec->states.last(), qMakePair(false, 0));
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 0);
        QVERIFY(jobs().isEmpty());
    }

    void missingFoldersAndLinkLoopsEnd()
    {
        const QString root = folder(QStringLiteral("loop"));
        copySong(root + QStringLiteral("/one.mp3"));
        copySong(root + QStringLiteral("/in/two.mp3"));
        QVERIFY(QFile::link(root, root + QStringLiteral("/in/back")));
        startBot();
        call("addTask", folder(QStringLiteral("nowhere")));
        call("addTask", root);
        waitForSongs(2);
        QCOMPARE(m_rec->fileNames(), (QStringList{root + QStringLiteral("/one.mp3"),
                                                  root + QStringLiteral("/in/two.mp3")}));

        // Idle again, the same folder can be walked again (a re-added folder).
        call("addTask", root);
        waitForSongs(4);
        // Already stored: the second records have no id and send no job.
        QCOMPARE(m_rec->batches.at(2).first()->id(), -1);
        QCOMPARE(jobs().size(), 2);
    }

    void droppedFoldersAreNotWalked()
    {
        const QString root = folder(QStringLiteral("drop"));
        for (int f = 0; f < 25; ++f)
            for (int s = 0; s < 10; ++s)
                copySong(QStringLiteral("%1/f%2/s%3.mp3")
                             .arg(root)
                             .arg(f, 2, 10, QLatin1Char('0'))
                             .arg(s));
        startBot();
        call("addTask", root);
        // The first walk opens f24 down to f14; f00 and f01 still wait.
        call("dropTasks", root + QStringLiteral("/f00"));
        call("dropTasks", root + QStringLiteral("/f0"));
        waitForSongs(240);
        for (const QString& name : m_rec->fileNames())
            QVERIFY2(!name.contains(QLatin1String("/f00/")), qPrintable(name));
    }

    void aFolderAddedAgainWhileBusyIsWalkedAgain()
    {
        const QString x = folder(QStringLiteral("again"));
        for (int s = 0; s < 3; ++s)
            copySong(QStringLiteral("%1/s%2.mp3").arg(x).arg(s));
        const QString big = folder(QStringLiteral("busy"));
        for (int f = 0; f < 25; ++f)
            for (int s = 0; s < 10; ++s)
                copySong(QStringLiteral("%1/f%2/s%3.mp3")
                             .arg(big)
                             .arg(f, 2, 10, QLatin1Char('0'))
                             .arg(s));
        startBot();
        call("addTask", x);
        call("addTask", big);
        // Removed from the library and added back while the worker is busy.
        m_bot->dropFolder(x);
        call("dropTasks", x);
        call("addTask", x);
        waitForSongs(256);
        QCOMPARE(m_rec->fileNames().filter(QStringLiteral("/again/")).size(), 6);
        const auto stored = DatabaseFixture::rows(QStringLiteral("SELECT file_name FROM songs"));
        QStringList names;
        for (const QVariantList& row : stored)
            names << row.first().toString();
        QCOMPARE(names.filter(QStringLiteral("/again/")).size(), 3);
        QCOMPARE(names.size(), 253);
    }

    // Should a song end the program each time it is read, a resumed import
    // must get past it: the mark names the song in hand, and a resumed walk
    // passes over the songs it is told to skip.
    void marksTheSongInHandAndSkipsTheSongsItIsTold()
    {
        const QString root = folder(QStringLiteral("suspect"));
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            copySong(root + QLatin1Char('/') + QLatin1String(name));
        QStringList seen; // written on the worker thread, read after it is idle
        AudioHandler::setDefaultMoodAnalysis([&seen](MusicInfo* mi) {
            return std::unique_ptr<SongMoodAnalysis>(new MarkReadingAnalysis(mi, &seen));
        });
        const auto noAnalysis = qScopeGuard([] { AudioHandler::setDefaultMoodAnalysis({}); });
        startBot();
        QVERIFY(QMetaObject::invokeMethod(m_bot.get(), "skipSongs", Qt::QueuedConnection,
                                          Q_ARG(QStringList, {root + QStringLiteral("/b.mp3")})));
        call("resumeTask", root);
        waitForSongs(2);
        QCOMPARE(seen, (QStringList{QStringLiteral("a.mp3=a.mp3"), QStringLiteral("c.mp3=c.mp3")}));
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kSongPath)));
        QCOMPARE(m_rec->allDone, QList<int>{1});

        // Idle: the list is forgotten, and the next walk reads every song.
        seen.clear();
        call("addTask", folder(QStringLiteral("suspect")));
        waitForSongs(2 + 3);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(m_rec->allDone, (QList<int>{1, 2}));
    }

    void stoppingMidImportSkipsTheSongsLeft()
    {
        const QString root = folder(QStringLiteral("midway"));
        for (int f = 0; f < 25; ++f)
            for (int s = 0; s < 10; ++s)
                copySong(QStringLiteral("%1/f%2/s%3.mp3")
                             .arg(root)
                             .arg(f, 2, 10, QLatin1Char('0'))
                             .arg(s));
        startBot();
        call("addTask", root);
        QTRY_VERIFY_WITH_TIMEOUT(!m_rec->batches.isEmpty(), 30000);
        // As the data source shuts down: the songs still queued are skipped.
        m_bot->requestInterruption();
        m_bot->quit();
        QVERIFY(m_bot->wait(30000));
        m_bot->stopProcessing();
        const int stored = DatabaseFixture::count(QStringLiteral("songs"));
        QVERIFY2(stored >= 10 && stored < 250, qPrintable(QString::number(stored)));
        QTest::qWait(200);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), stored);
    }

    void folderPrefixStopsAtASeparator_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("under");
        QTest::newRow("itself") << "/music/a"
                                << "/music/a" << true;
        QTest::newRow("below") << "/music/a/x.mp3"
                               << "/music/a" << true;
        QTest::newRow("deep") << "/music/a/b/c/x.mp3"
                              << "/music/a" << true;
        QTest::newRow("sibling with longer name") << "/music/ab/x.mp3"
                                                  << "/music/a" << false;
        QTest::newRow("trailing slash") << "/music/a/x.mp3"
                                        << "/music/a/" << true;
        QTest::newRow("itself, trailing slash") << "/music/a"
                                                << "/music/a/" << true;
        QTest::newRow("backslashes") << "/music/a/x.mp3"
                                     << "\\music\\a" << true;
        QTest::newRow("written loosely") << "/music/a/x.mp3"
                                         << "/music//a/./b/.." << true;
        QTest::newRow("loose sibling") << "/music/ab/x.mp3"
                                       << "/music//a/" << false;
        QTest::newRow("root") << "/x.mp3"
                              << "/" << true;
        QTest::newRow("case counts") << "/Music/a/x.mp3"
                                     << "/music/a" << false;
        QTest::newRow("parent") << "/music"
                                << "/music/a" << false;
    }

    void folderPrefixStopsAtASeparator()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, under);
        QCOMPARE(DiskIOBot::isUnderFolder(path, folder), under);
    }

    void placeholdersSpanTheRange()
    {
        double low = 1, high = -1;
        for (int i = 0; i < 5000; ++i) {
            const double v = DiskIOBot::placeholderValue();
            QVERIFY(v >= -1.0 && v <= 0.998);
            // Steps of 0.002.
            QVERIFY(qAbs((v + 1.0) * 500.0 - qRound((v + 1.0) * 500.0)) < 1e-6);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        QVERIFY(low < -0.95 && high > 0.95);
    }
};

QTEST_GUILESS_MAIN(TestDiskIOBot)
#include "tst_diskiobot.moc"
