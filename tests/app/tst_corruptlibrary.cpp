// A folder of 30 damaged files named ".mp3" beside five sound songs, imported
// through the data source on real parts: the database file, the worker, the
// shipped models and a real Curvewright. The import must end, the sound songs
// be complete, every damaged file be stored with its values or skipped with a
// word in the log, neither program crash, and every job the generator cannot
// draw end in its blacklist.
#include "AudioFixtures.h"
#include "BadMp3s.h"
#include "DataSource.h"
#include "DatabaseFixture.h"
#include "Destination.h"
#include "LogCapture.h"
#include "MERhandler.h"
#include "QsLog.h"
#include "TIRProcessSingleton.h"
#include "TestFiles.h"
#include "TrackingFixture.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Takes files away when the worker's log reaches the moment each is meant to
// go: from the worker's own thread, so the moment is exact.
class VanishingFiles : public QsLogging::Destination
{
public:
    VanishingFiles(const QString& beforeRead, const QString& beforeDrawn)
        : m_beforeRead(beforeRead), m_beforeDrawn(beforeDrawn)
    {
        // Registering comes last, once both paths are set, because the logger may call write()
        // from another thread from this point on.
        QsLogging::Logger::instance().addDestination(this);
    }
    ~VanishingFiles() override { QsLogging::Logger::instance().removeDestination(this); }
    VanishingFiles(const VanishingFiles&) = delete;
    VanishingFiles& operator=(const VanishingFiles&) = delete;

    // Each matching line triggers a removal, not just the first. Repeats are harmless, since
    // QFile::remove on a missing file just returns false. The second file goes only when its own
    // full path appears in the persist line, so jobs stored for other songs leave it alone.
    void write(const QString& line) override
    {
        // The first song is done: the walk has listed every file.
        if (line.contains(QLatin1String("[DiskIOBot::audioHandlerGotReady] Finished song")))
            QFile::remove(m_beforeRead);
        // Stored, its job written and not yet sent.
        if (line.contains(QLatin1String("[TaksPersistenceManager::persist]")) &&
            line.contains(m_beforeDrawn))
            QFile::remove(m_beforeDrawn);
    }

private:
    QString m_beforeRead;
    QString m_beforeDrawn;
};

// One song joined from two tables. Each value row adds one to valueRows and two numbers to values,
// so a song with two rows holds four values.
struct Stored
{
    int id = -1;
    QString title;
    double duration = 0;
    int valueRows = 0;
    QList<double> values;
};

// The stored songs by file, as another program reads the database.
QMap<QString, Stored> storedSongs()
{
    QMap<QString, Stored> songs;
    for (const QVariantList& row : DatabaseFixture::rows(
             QStringLiteral("SELECT id_song, file_name, song_title, song_duration FROM songs"))) {
        // Keyed by path, so two rows for the same file would collapse into one entry here.
        // countsAreReported compares against the table's own row count, which would show them.
        Stored& song = songs[row[1].toString()];
        song.id = row[0].toInt();
        song.title = row[2].toString();
        song.duration = row[3].toDouble();
    }
    // An inner join: a song without any value rows is missing from this result and keeps valueRows
    // at 0 from the first query, which the tests then reject.
    for (const QVariantList& row : DatabaseFixture::rows(QStringLiteral(
             "SELECT s.file_name, c.classification_value, c.user_changed_classification_value "
             "FROM songs s JOIN continuous_classification_values c ON c.id_song = s.id_song"))) {
        Stored& song = songs[row[0].toString()];
        ++song.valueRows;
        // Both the model's value and the one the user may have changed are kept, so the range
        // check covers the two alike.
        song.values << row[1].toDouble() << row[2].toDouble();
    }
    return songs;
}

// Reads the database afresh on each call, so the answer is current. On false, *song is left as it
// was.
bool storedSong(const QString& fileName, Stored* song)
{
    const QMap<QString, Stored> songs = storedSongs();
    if (!songs.contains(fileName))
        return false;
    *song = songs.value(fileName);
    return true;
}

// True for an empty list, so callers check valueRows first. NaN and infinity are rejected by
// isfinite.
bool inRange(const QList<double>& values)
{
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return std::isfinite(v) && v >= -1 && v <= 1; });
}

// A missing or unreadable file gives a null QImage of size 0x0, so this is false then too and
// needs no separate check for existence.
bool isTrackingImage(int id)
{
    const QImage image(MERhandler::trackingImagePath(id));
    return image.size() == QSize(431, 141);
}

} // namespace

// Qt Test runs the slots in the order they are declared. theImportEndsWithTheGeneratorUp does the
// one import, and the cases after it only inspect what it left in the database, the files and the
// log, so it has to stay ahead of them.
class TestCorruptLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    // Becomes TMPDIR in initTestCase, for this process and for the programs it starts.
    QTemporaryDir m_socketDir;
    LogCapture m_log;
    std::unique_ptr<VanishingFiles> m_vanishing;
    // Declared after the log capture and the vanishing files, so it is destroyed before them and
    // both still hear what it logs on its way out.
    std::unique_ptr<DataSource> m_ds;
    QString m_lib;
    // Filled once in initTestCase, which runs before the data function that turns each entry into
    // a test row.
    QList<BadMp3s::File> m_bad;

    QString lib(const QString& name) const { return m_lib + QLatin1Char('/') + name; }

    // Both ends are matched with their separator: id 7 looks for "|7" and so does not accept a job
    // ending in "|17", and a path only matches when it is the whole first field.
    bool isBlacklisted(const QString& fileName, int id) const
    {
        // A job is "path|duration|id".
        const QStringList lines = TestFiles::lines(QStringLiteral("resources/blacklist.txt"));
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(fileName + QLatin1Char('|')) &&
                   l.endsWith(QStringLiteral("|%1").arg(id));
        });
    }

    // A substring match on the text of each line; callers pass the full path, so that a bare name
    // occurring elsewhere is not counted.
    QStringList logNaming(const QString& fileName) const { return m_log.all().filter(fileName); }

    // Joins every log file in name order, so a second start of the generator is counted even if it
    // wrote to a file of its own.
    QString curvewrightLog() const
    {
        QString all;
        const QDir dir(QStringLiteral("resources/logs/tracking"));
        for (const QString& name :
             dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            all += QString::fromUtf8(TestFiles::read(dir.filePath(name)));
        return all;
    }

    // At rest means that the latest isWorking signal says false with a count of 0; false with a
    // count above 0 keeps waiting. Only the last signal counts, as earlier ones may be outdated.
    static bool waitForRest(QSignalSpy& working, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (!working.isEmpty() && !working.last().at(0).toBool() &&
                working.last().at(1).toInt() == 0)
                return true;
            // qWait runs the event loop, without which signals queued from the worker would not
            // arrive and the loop would run into its timeout.
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        QVERIFY(m_work.isValid() && m_socketDir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_socketDir.path()));
        // The tests and the code under test use relative paths such as "resources/blacklist.txt",
        // so this must precede the link below and the creation of the data source.
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));

        m_lib = m_work.filePath(QStringLiteral("damaged library"));
        m_bad = BadMp3s::write(m_lib, m_work.path());
        QCOMPARE(m_bad.size(), 30);
        using namespace AudioFixtures;
        const double r = 44100, s = 6.0;
        const std::vector<std::vector<float>> music{
            harmonicTone(220, 5, r, s), noise(r, s, 0.6, 3),
            concat(sine(330, r, s / 2), noise(r, s / 2, 0.4, 4)),
            scaled(harmonicTone(110, 3, r, s), 0.3), harmonicTone(660, 8, r, s)};
        for (std::size_t i = 0; i < music.size(); ++i) {
            // The same WAV is overwritten for each song; only the MP3s go into the library folder.
            const QString wav = m_work.filePath(QStringLiteral("good.wav"));
            QVERIFY(writeWav(wav, music[i], 44100, 2));
            // theSoundSongsAreComplete expects exactly these tags: title "Good 0" to "Good 4",
            // artist "Maker", album "Sound".
            QVERIFY(
                encodeMp3(wav, lib(QStringLiteral("good %1.mp3").arg(i)),
                          {QStringLiteral("--tt"), QStringLiteral("Good %1").arg(i),
                           QStringLiteral("--ta"), QStringLiteral("Maker"), QStringLiteral("--tl"),
                           QStringLiteral("Sound"), QStringLiteral("--add-id3v2")}));
        }
        // Listening before any data source exists, so neither of the two log lines can pass
        // unheard.
        m_vanishing =
            std::make_unique<VanishingFiles>(lib(QLatin1String(BadMp3s::kVanishesBeforeRead)),
                                             lib(QLatin1String(BadMp3s::kVanishesBeforeDrawn)));
    }

    void cleanupTestCase()
    {
        // The data source goes first, then the client is told to terminate, and only then can no
        // generator be left among the child processes.
        m_ds.reset();
        if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
            client->terminate();
        QVERIFY(TrackingFixture::curvewrightChildren().isEmpty());
    }

    void theImportEndsWithTheGeneratorUp()
    {
        m_ds = std::make_unique<DataSource>();
        // The process ids are kept, not just their number: a generator that died and was replaced
        // would still count as one but have another id.
        const QList<qint64> generator = TrackingFixture::curvewrightChildren();
        QCOMPARE(generator.size(), 1);
        // Set up before the folder is added, so that no change of state is missed.
        QSignalSpy working(m_ds.get(), &SongListSource::isWorking);
        m_ds->addMusicLibraryFolders({m_lib});
        QVERIFY2(waitForRest(working, 240000),
                 qPrintable(m_log.all().join(QLatin1Char('\n')).right(3000)));
        // Never restarted: the one generator drew or refused every job.
        QCOMPARE(TrackingFixture::curvewrightChildren(), generator);
        QCOMPARE(m_log.messages(QStringLiteral("WARN"))
                     .filter(QStringLiteral("Restarted the TIR process"))
                     .size(),
                 0);
        QCOMPARE(curvewrightLog().count(QStringLiteral("Program started")), 1);
        // An empty buffer means no job is still waiting to be drawn.
        QCOMPARE(TestFiles::lines(QStringLiteral("resources/tirbuffer.txt")), QStringList());
    }

    void theSoundSongsAreComplete()
    {
        for (int i = 0; i < 5; ++i) {
            const QString file = lib(QStringLiteral("good %1.mp3").arg(i));
            Stored song;
            QVERIFY2(storedSong(file, &song), qPrintable(file));
            QCOMPARE(song.title, QStringLiteral("Good %1").arg(i));
            // The MP3 encoder pads the audio, so the length is a little off 6 seconds.
            QVERIFY(qAbs(song.duration - 6.0) < 0.2);
            QCOMPARE(song.valueRows, 2);
            QVERIFY(inRange(song.values));
            QVERIFY(QFile::exists(MERhandler::cacheFilePath(song.id)));
            QVERIFY(isTrackingImage(song.id));
            QVERIFY(!isBlacklisted(file, song.id));
            const MusicInfoList shown = m_ds->getMusicList();
            const auto listed = std::find_if(shown.begin(), shown.end(), [&](const MusicInfo* mi) {
                return mi->id() == song.id;
            });
            QVERIFY(listed != shown.end());
            QCOMPARE((*listed)->artist(), QStringLiteral("Maker"));
            QCOMPARE((*listed)->album(), QStringLiteral("Sound"));
            // The models' values for its own features, not placeholders.
            MusicInfo copy(**listed);
            // Predicts on a copy, so the library's own record keeps the values it is compared
            // with.
            QVERIFY(MERhandler(&copy).predictMood());
            // Not an exact comparison: the cached features are text with limited digits, so a new
            // prediction from them differs slightly.
            QVERIFY(qAbs(copy.arousal() - (*listed)->arousal()) < 1e-5);
            QVERIFY(qAbs(copy.valence() - (*listed)->valence()) < 1e-5);
        }
    }

    void everyDamagedFileIsStoredOrSkipped_data()
    {
        QTest::addColumn<QString>("name");
        // The enum travels as an int and is cast back in the switch of the test.
        QTest::addColumn<int>("content");
        QTest::addColumn<double>("seconds");
        for (const BadMp3s::File& f : qAsConst(m_bad))
            QTest::newRow(qPrintable(f.name)) << f.name << int(f.content) << f.seconds;
    }

    void everyDamagedFileIsStoredOrSkipped()
    {
        QFETCH(QString, name);
        QFETCH(int, content);
        QFETCH(double, seconds);
        const QString file = lib(name);
        Stored song;
        // Skipping is a valid outcome for any damaged file, whatever its content, provided that
        // some log line names it.
        if (!storedSong(file, &song)) {
            qInfo("%s: skipped", qPrintable(name));
            QVERIFY2(!logNaming(file).isEmpty(), "skipped without a word");
            return;
        }
        QCOMPARE(song.valueRows, 2);
        QVERIFY2(inRange(song.values), qPrintable(QStringLiteral("%1").arg(song.values.value(0))));
        const bool cache = QFile::exists(MERhandler::cacheFilePath(song.id));
        const bool image = QFile::exists(MERhandler::trackingImagePath(song.id));
        const bool blacklisted = isBlacklisted(file, song.id);
        qInfo("%s: stored as %d \"%s\", %.1f s, cache %d, image %d, blacklisted %d",
              qPrintable(name), song.id, qPrintable(song.title), song.duration, cache, image,
              blacklisted);
        // Placeholders say why in the log.
        if (!cache)
            QVERIFY2(!logNaming(file)
                          .filter(QRegularExpression(QStringLiteral("^(WARN|ERROR)")))
                          .isEmpty(),
                     qPrintable(logNaming(file).join(QLatin1Char('\n'))));
        // An image that exists must also be whole: a partly written one would fail to load or have
        // the wrong size.
        if (image)
            QVERIFY(isTrackingImage(song.id));
        // A song with a length was handed to the generator: drawn or refused, never both, never
        // lost.
        if (song.duration > 0)
            QVERIFY2(image != blacklisted,
                     qPrintable(QStringLiteral("image %1, blacklisted %2, duration %3")
                                    .arg(image)
                                    .arg(blacklisted)
                                    .arg(song.duration)));
        else
            QVERIFY(!image && !blacklisted);
        // The checks above hold for every stored file; these add what the kind of content demands.
        switch (BadMp3s::Content(content)) {
        case BadMp3s::Content::Nothing:
            QVERIFY(!cache && !image);
            break;
        case BadMp3s::Content::Music:
            QVERIFY2(cache && image,
                     qPrintable(QStringLiteral("cache %1, image %2").arg(cache).arg(image)));
            // Its length is the audio it holds, whatever its headers announce.
            QVERIFY2(song.duration > 0 && song.duration <= seconds + 0.5,
                     qPrintable(QString::number(song.duration)));
            break;
        // Either outcome will do here, as long as the checks above passed.
        case BadMp3s::Content::Garbage:
            break;
        }
        // This file was removed once its job was written: the analysis had already left its cache,
        // but the generator found nothing to draw and refused the job.
        if (name == QLatin1String(BadMp3s::kVanishesBeforeDrawn))
            QVERIFY(cache && blacklisted && !QFile::exists(file));
    }

    void countsAreReported()
    {
        int stored = 0, skipped = 0, images = 0, blacklisted = 0;
        for (const BadMp3s::File& f : qAsConst(m_bad)) {
            Stored song;
            if (!storedSong(lib(f.name), &song)) {
                ++skipped;
                continue;
            }
            ++stored;
            images += QFile::exists(MERhandler::trackingImagePath(song.id)) ? 1 : 0;
            blacklisted += isBlacklisted(lib(f.name), song.id) ? 1 : 0;
        }
        qInfo(
            "damaged files: %d stored, %d skipped, %d images, %d blacklisted (blacklist lines: %d)",
            stored, skipped, images, blacklisted,
            int(TestFiles::lines(QStringLiteral("resources/blacklist.txt")).size()));
        QCOMPARE(stored + skipped, 30);
        // Counts the rows of the table itself: with 28 damaged files stored there must be 33, so a
        // file stored twice or a stray row shows up here.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), stored + 5);
    }
};

QTEST_MAIN(TestCorruptLibrary)
#include "tst_corruptlibrary.moc"
