// Faults injected into the real programs while they import 20 short songs:
// the generator killed (SIGKILL) at 20 random moments, and the application
// killed and started again on the same working directory. However the
// programs were cut short, in the end every song has its image or a place in
// the blacklist (never both), the database opens whole and every song has its
// two classification rows. Set AFFECTUNE_FAULT_SEED to replay other moments,
// AFFECTUNE_KEEP_WORK to keep the working directories for a look.
#include "AffectuneProcess.h"
#include "AudioFixtures.h"
#include "DatabaseFixture.h"
#include "ImportMark.h"
#include "LibraryLock.h"
#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kSongs = 20;
const QString kAnalysed = QStringLiteral("[DiskIOBot::audioHandlerGotReady] Finished song");

// What a working directory holds once the programs are done with it.
struct Outcome
{
    bool databaseWhole = false;
    int stored = 0;
    int images = 0;
    int pending = 0;
    int blacklisted = 0;
    QStringList faults; // songs that break a rule, with why
};

// A process held from the moment it is found: a signal sent later cannot
// reach another process that took its pid after it ended.
class HeldProcess
{
public:
    explicit HeldProcess(qint64 pid) : m_fd(int(::syscall(SYS_pidfd_open, pid_t(pid), 0))) {}
    ~HeldProcess()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    bool kill() const
    {
        return m_fd >= 0 && ::syscall(SYS_pidfd_send_signal, m_fd, SIGKILL, nullptr, 0) == 0;
    }
    // True once it has ended (a pidfd turns readable then).
    bool waitForEnd(int ms) const
    {
        pollfd ended{m_fd, POLLIN, 0};
        return m_fd >= 0 && ::poll(&ended, 1, ms) == 1;
    }

private:
    int m_fd;
};

// A job is "path|duration|id".
QString jobId(const QString& job)
{
    return job.section(QLatin1Char('|'), -1);
}

QStringList jobLines(const QString& file)
{
    QStringList jobs;
    for (const QString& line : TestFiles::lines(file))
        if (line.count(QLatin1Char('|')) == 2)
            jobs << line;
    return jobs;
}

// Read in the working directory (the current one), as another program would.
Outcome inspect()
{
    Outcome o;
    // Opening a database that is not there yet would create it under the program.
    if (!QFile::exists(QStringLiteral("resources/mood.db")))
        return o;
    const auto check = DatabaseFixture::rows(QStringLiteral("PRAGMA integrity_check"));
    o.databaseWhole = check.size() == 1 && check[0][0].toString() == QLatin1String("ok");
    const auto songs = DatabaseFixture::rows(QStringLiteral(
        "SELECT s.id_song, s.file_name, (SELECT count(*) FROM continuous_classification_values c "
        "WHERE c.id_song = s.id_song) FROM songs s ORDER BY s.id_song"));
    o.stored = songs.size();
    QSet<QString> blacklistedIds;
    for (const QString& job : jobLines(QStringLiteral("resources/blacklist.txt")))
        blacklistedIds.insert(jobId(job));
    o.pending = jobLines(QStringLiteral("resources/tirbuffer.txt")).size();
    QSet<QString> files;
    for (const QVariantList& s : songs) {
        const QString id = s[0].toString();
        const bool image = QFile::exists(QStringLiteral("resources/moodtrack/%1.PNG").arg(id));
        const bool blacklisted = blacklistedIds.contains(id);
        o.images += image;
        o.blacklisted += blacklisted;
        if (image == blacklisted)
            o.faults << QStringLiteral("song %1: image %2, blacklisted %3")
                            .arg(id)
                            .arg(image)
                            .arg(blacklisted);
        if (s[2].toInt() != 2)
            o.faults << QStringLiteral("song %1: %2 classification rows").arg(id).arg(s[2].toInt());
        if (files.contains(s[1].toString()))
            o.faults << QStringLiteral("song %1: its file is stored twice").arg(id);
        files.insert(s[1].toString());
    }
    const auto orphans = DatabaseFixture::rows(
        QStringLiteral("SELECT count(*) FROM continuous_classification_values WHERE id_song NOT IN "
                       "(SELECT id_song FROM songs)"));
    if (orphans.isEmpty() || orphans[0][0].toInt() != 0)
        o.faults << QStringLiteral("classification rows without a song");
    return o;
}

// Every song stored, drawn or refused, no job waiting any more.
bool importDone()
{
    const Outcome o = inspect();
    return o.stored == kSongs && o.pending == 0 && o.faults.isEmpty();
}

// Every stored song drawn or refused, no job waiting any more.
bool settled()
{
    const Outcome o = inspect();
    return o.stored > 0 && o.pending == 0 && o.faults.isEmpty();
}

} // namespace

class TestFaultInjection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_music;
    std::mt19937 m_random;
    quint32 m_seed = 0;
    QString m_previousDir;

    QString library() const { return m_music.filePath(QStringLiteral("library")); }

    // A working directory of its own, current for the test's looks at it.
    bool prepared(QTemporaryDir& work, QTemporaryDir& home, AffectuneProcess& app)
    {
        if (qEnvironmentVariableIsSet("AFFECTUNE_KEEP_WORK")) {
            work.setAutoRemove(false);
            qInfo("working directory %s", qPrintable(work.path()));
        }
        return work.isValid() && home.isValid() && app.prepare({library()}) &&
               QDir::setCurrent(work.path());
    }

    // A first run that imports the whole library and closes.
    bool importedOnce(QTemporaryDir& work, QTemporaryDir& home, AffectuneProcess& app)
    {
        return prepared(work, home, app) && app.start() &&
               waitFor([] { return importDone(); }, 90000) && app.close();
    }

    int randomMs(int from, int to)
    {
        return std::uniform_int_distribution<int>(from, to)(m_random);
    }

    void report(const char* what, const Outcome& o, const QString& more)
    {
        qInfo("%s: %d stored, %d images, %d jobs pending, %d blacklisted%s (seed %u)", what,
              o.stored, o.images, o.pending, o.blacklisted, qPrintable(more), m_seed);
    }

    QString context(const Outcome& o, const AffectuneProcess& app) const
    {
        return QStringLiteral("seed %1\n%2\n%3")
            .arg(m_seed)
            .arg(o.faults.join(QLatin1Char('\n')))
            .arg(app.logLines()
                     .filter(QRegularExpression(QStringLiteral("^(WARN|ERROR)")))
                     .join(QLatin1Char('\n'))
                     .right(3000));
    }

private slots:
    void initTestCase()
    {
        m_previousDir = QDir::currentPath();
        bool given = false;
        m_seed = qEnvironmentVariable("AFFECTUNE_FAULT_SEED").toUInt(&given);
        if (!given)
            m_seed = 20261231;
        m_random.seed(m_seed);
        QVERIFY(m_music.isValid() && QDir().mkpath(library()));
        using namespace AudioFixtures;
        const double r = 44100;
        for (int i = 0; i < kSongs; ++i) {
            const double s = 3.0 + (i % 3) * 1.5;
            const std::vector<float> music =
                i % 2 ? noise(r, s, 0.2 + 0.03 * i, std::uint32_t(i + 1))
                      : harmonicTone(110.0 * (1 + i % 5), 2 + i % 4, r, s);
            const QString wav = m_music.filePath(QStringLiteral("song.wav"));
            QVERIFY(writeWav(wav, music, 44100, 2));
            QVERIFY(encodeMp3(
                wav, library() + QStringLiteral("/song %1.mp3").arg(i, 2, 10, QLatin1Char('0')),
                {QStringLiteral("--tt"), QStringLiteral("Song %1").arg(i),
                 QStringLiteral("--add-id3v2")}));
        }
    }

    void cleanupTestCase() { QDir::setCurrent(m_previousDir); }

    // Each round waits for a generator, lets it live a random while (starting,
    // listening, drawing, writing its files) and kills it; the application
    // starts the next one when it next looks.
    void theGeneratorKilledAtRandomMoments()
    {
        QTemporaryDir work, home;
        AffectuneProcess app(work.path(), home.path());
        QVERIFY(prepared(work, home, app));
        QVERIFY(app.start());
        // A moment finds no generator only once the import is over and
        // nothing is left to draw.
        int moments = 0, kills = 0;
        for (; moments < kSongs; ++moments) {
            QList<qint64> generators;
            QVERIFY2(
                waitFor([&] { return !(generators = app.generators()).isEmpty() || importDone(); },
                        45000),
                qPrintable(
                    QStringLiteral("no generator while jobs wait, after %1 kills").arg(kills)));
            if (generators.isEmpty())
                break;
            const HeldProcess generator(generators.first());
            QTest::qWait(randomMs(0, 200));
            kills += generator.kill();
            // Gone before the next look, which would otherwise find it dying.
            QVERIFY(generator.waitForEnd(10000));
            QVERIFY(app.isRunning());
        }
        QVERIFY2(waitFor([] { return inspect().stored == kSongs && settled(); }, 90000),
                 qPrintable(context(inspect(), app)));
        QVERIFY(app.close());
        QVERIFY(waitFor([&] { return app.generators().isEmpty(); }, 10000));

        const Outcome o = inspect();
        report("generator killed", o,
               QStringLiteral(", %1 kills at %2 moments").arg(kills).arg(moments));
        QVERIFY(o.databaseWhole);
        QCOMPARE(o.stored, kSongs);
        QVERIFY2(o.faults.isEmpty(), qPrintable(context(o, app)));
        QCOMPARE(o.pending, 0);
        QCOMPARE(o.images + o.blacklisted, kSongs);
        // A generator's life draws a few images at most: most moments find one.
        QVERIFY2(kills >= kSongs / 2, qPrintable(QString::number(kills)));
    }

    // The application ends at a random point of its import, killed or closed
    // as a session's end closes it; a killed one's generator ends by itself.
    // The next start on the same directory carries the import on.
    void theApplicationEndedDuringAnImport_data()
    {
        QTest::addColumn<int>("signal"); // 0: closed as a session's end closes it
        QTest::newRow("killed (SIGKILL)") << int(SIGKILL);
        QTest::newRow("crashed (SIGSEGV)") << int(SIGSEGV);
        QTest::newRow("closed (SIGTERM)") << 0;
    }

    void theApplicationEndedDuringAnImport()
    {
        QFETCH(int, signal);
        QTemporaryDir work, home;
        AffectuneProcess app(work.path(), home.path());
        QVERIFY(prepared(work, home, app));
        QVERIFY(app.start());
        const int storedBeforeEnd = randomMs(1, kSongs - 5);
        QVERIFY(waitFor([&] { return inspect().stored >= storedBeforeEnd; }, 60000));
        QTest::qWait(randomMs(0, 30));
        if (signal)
            app.kill(signal);
        else
            QVERIFY(app.close());
        const int atEnd = inspect().stored;
        // Only a crash is marked, so that a kill never blames the song in hand.
        QCOMPARE(QFile::exists(QLatin1String(ImportMark::kCrashedPath)), signal == SIGSEGV);
        QVERIFY2(waitFor([&] { return app.generators().isEmpty(); }, 10000),
                 "the generator outlived its application");

        QVERIFY(app.start());
        QVERIFY2(waitFor([] { return importDone(); }, 90000), qPrintable(context(inspect(), app)));
        QVERIFY(app.close());
        QVERIFY(waitFor([&] { return app.generators().isEmpty(); }, 10000));

        const Outcome o = inspect();
        report(QTest::currentDataTag(), o, QStringLiteral(", %1 stored when it ended").arg(atEnd));
        QVERIFY(o.databaseWhole);
        QVERIFY2(o.faults.isEmpty(), qPrintable(context(o, app)));
        QCOMPARE(o.pending, 0);
        QCOMPARE(o.stored, kSongs);
        QCOMPARE(o.images + o.blacklisted, kSongs);
        QVERIFY(ImportMark().folders().isEmpty());
        // Songs stored before the end are not analysed again; the one in
        // hand when it ended may be.
        QVERIFY(app.logLines().filter(kAnalysed).size() <= kSongs + 1);
        QCOMPARE(app.logLines().filter(QStringLiteral("[DiskIOBot::openFolder] Skipped")),
                 QStringList());
    }

    // A song that crashes the program whenever it is read (none is known
    // now) would crash every resumed import too. What such ends leave is made
    // here: a killed import of two folders, the first of them all stored, and
    // the marks naming the song in hand at one or two crashes, or at kills.
    // One crash on a song: it is read again. Two: it is passed over with a
    // warning. Kills blame no song.
    void aSongInHandWhenRunsCrashedIsReadOnceMore_data()
    {
        QTest::addColumn<int>("crashes");
        QTest::addColumn<bool>("killsOnly");
        QTest::newRow("one crash") << 1 << false;
        QTest::newRow("two crashes") << 2 << false;
        QTest::newRow("two kills") << 2 << true;
    }

    void aSongInHandWhenRunsCrashedIsReadOnceMore()
    {
        QFETCH(int, crashes);
        QFETCH(bool, killsOnly);
        QTemporaryDir work, home, music;
        const QString done = music.filePath(QStringLiteral("done"));
        QVERIFY(QDir().mkpath(done));
        QVERIFY(QFile::copy(library() + QStringLiteral("/song 00.mp3"),
                            done + QStringLiteral("/first.mp3")));
        AffectuneProcess app(work.path(), home.path());
        QVERIFY(work.isValid() && home.isValid() && app.prepare({done, library()}) &&
                QDir::setCurrent(work.path()));
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return inspect().stored >= 2; }, 60000));
        app.kill();
        // The walk goes by name: the last song is not stored yet.
        const QString suspect = library() + QStringLiteral("/song %1.mp3").arg(kSongs - 1);
        QVERIFY2(inspect().stored < kSongs, "the import ended before the kill");
        QCOMPARE(ImportMark().folders(), (QStringList{done, library()}));
        QVERIFY(waitFor([&] { return app.generators().isEmpty(); }, 10000));
        QVERIFY(TestFiles::write(QLatin1String(ImportMark::kSongPath), suspect.toUtf8() + '\n'));
        if (!killsOnly)
            QVERIFY(TestFiles::write(QLatin1String(ImportMark::kCrashedPath), QByteArray()));
        QVERIFY(
            TestFiles::write(QLatin1String(ImportMark::kSuspectsPath),
                             crashes > 1 && !killsOnly ? suspect.toUtf8() + '\n' : QByteArray()));

        QVERIFY(app.start());
        const bool skipped = crashes > 1 && !killsOnly;
        const int expected = kSongs + 1 - (skipped ? 1 : 0);
        QVERIFY2(waitFor(
                     [&] {
                         return inspect().stored == expected && settled() &&
                                ImportMark().folders().isEmpty();
                     },
                     90000),
                 qPrintable(context(inspect(), app)));
        QVERIFY(app.close());
        const Outcome o = inspect();
        report(QTest::currentDataTag(), o, QString());
        QVERIFY2(o.faults.isEmpty(), qPrintable(context(o, app)));
        QCOMPARE(app.logLines().filter(QStringLiteral("passes over it")).size(), skipped ? 1 : 0);
        QCOMPARE(app.logLines().filter(kAnalysed).filter(suspect).size(), skipped ? 0 : 1);
        for (const char* mark :
             {ImportMark::kSongPath, ImportMark::kSuspectsPath, ImportMark::kCrashedPath})
            QVERIFY2(!QFile::exists(QLatin1String(mark)), mark);
    }

    // A damaged library is set aside and a new one started, whose songs are
    // numbered from 1 again: the jobs and refusals the lost one left under
    // those numbers must not be taken for the new songs'.
    void aDamagedLibraryIsStartedAnewWithoutWhatItLeft()
    {
        QTemporaryDir work, home;
        AffectuneProcess app(work.path(), home.path());
        QVERIFY2(importedOnce(work, home, app), qPrintable(context(inspect(), app)));
        // Left by the lost library: a refused job and a waiting one, under
        // numbers the new library gives again.
        QVERIFY(TestFiles::write(QStringLiteral("resources/blacklist.txt"),
                                 (library() + QStringLiteral("/song 02.mp3|4.5|3\n")).toUtf8()));
        QVERIFY(TestFiles::write(QStringLiteral("resources/tirbuffer.txt"),
                                 "/music that is gone/song.mp3|3|7\n"));
        QFile db(QStringLiteral("resources/mood.db"));
        QVERIFY(db.open(QIODevice::ReadWrite) && db.write(QByteArray(100, 'x')) == 100);
        db.close();

        QVERIFY(app.start());
        QVERIFY2(
            waitFor([] { return inspect().stored == kSongs && inspect().pending == 0; }, 90000),
            qPrintable(context(inspect(), app)));
        QVERIFY(app.close());
        const Outcome o = inspect();
        report("damaged library started anew", o, QString());
        QVERIFY(o.databaseWhole);
        QVERIFY2(o.faults.isEmpty(), qPrintable(context(o, app)));
        QCOMPARE(o.images + o.blacklisted, kSongs);
        QCOMPARE(o.blacklisted, 0);
        QCOMPARE(app.logLines().filter(QStringLiteral("The library file is damaged")).size(), 1);
        QCOMPARE(QDir(QStringLiteral("resources"))
                     .entryList({QStringLiteral("mood.db.damaged-*")})
                     .size(),
                 1);
    }

    // A library another program holds locked cannot be read, yet is not
    // damaged: the program says so and ends, and changes nothing (no file set
    // aside, no image swept as if its song were gone).
    void aLockedLibraryIsLeftAsItIs()
    {
        QTemporaryDir work, home;
        AffectuneProcess app(work.path(), home.path());
        QVERIFY2(importedOnce(work, home, app), qPrintable(context(inspect(), app)));
        const Outcome before = inspect();
        {
            const LibraryLock lock;
            QVERIFY(lock.isHeld());

            QVERIFY(app.start());
            const QString ended =
                QStringLiteral("cannot be read (database is locked). Another program is using it");
            QVERIFY2(waitFor(
                         [&] {
                             return !app.logLines()
                                         .filter(QStringLiteral("Program ended:"))
                                         .filter(ended)
                                         .isEmpty();
                         },
                         30000),
                     qPrintable(app.logLines().join(QLatin1Char('\n')).right(2000)));
            // Its box waits for the user.
            app.kill();
        }
        QVERIFY(app.generators().isEmpty());
        QCOMPARE(QDir(QStringLiteral("resources")).entryList({QStringLiteral("mood.db.damaged-*")}),
                 QStringList());
        const Outcome after = inspect();
        report("library locked at start", after, QString());
        QVERIFY(after.databaseWhole);
        QCOMPARE(after.stored, before.stored);
        QCOMPARE(after.images, before.images);
    }

    // The music folder goes (unmounted, removed) while it is imported: the
    // songs stored stay, the files gone are not stored as unreadable songs,
    // the user is told, and the import goes on at a start when it is back.
    void aMusicFolderGoneDuringItsImport()
    {
        QTemporaryDir work, home, music;
        const QString folder = music.filePath(QStringLiteral("usb stick"));
        const QString away = music.filePath(QStringLiteral("unmounted"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : QDir(library()).entryList({QStringLiteral("*.mp3")}))
            QVERIFY(
                QFile::copy(library() + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
        AffectuneProcess app(work.path(), home.path());
        QVERIFY(work.isValid() && home.isValid() && app.prepare({folder}) &&
                QDir::setCurrent(work.path()));
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return inspect().stored >= 3; }, 60000));
        QVERIFY(QDir().rename(folder, away));
        const QString told = QStringLiteral("could not be read: their files are gone");
        QVERIFY2(
            waitFor([&] { return !app.logLines().filter(told).isEmpty() && settled(); }, 60000),
            qPrintable(context(inspect(), app)));
        QVERIFY(app.isRunning());
        const Outcome gone = inspect();
        report("music folder gone midway", gone, QString());
        QVERIFY(gone.databaseWhole);
        QVERIFY2(gone.faults.isEmpty(), qPrintable(context(gone, app)));
        QVERIFY(gone.stored >= 3 && gone.stored < kSongs);
        QCOMPARE(DatabaseFixture::rows(
                     QStringLiteral("SELECT count(*) FROM songs WHERE song_title = 'ND'"))[0][0]
                     .toInt(),
                 0);
        QCOMPARE(ImportMark().folders(), QStringList{folder});
        QVERIFY(app.close());

        QVERIFY(QDir().rename(away, folder));
        QVERIFY(app.start());
        QVERIFY2(waitFor([] { return importDone(); }, 90000), qPrintable(context(inspect(), app)));
        QTRY_VERIFY_WITH_TIMEOUT(ImportMark().folders().isEmpty(), 30000);
        QVERIFY(app.close());
        const Outcome back = inspect();
        report("music folder back", back, QString());
        QVERIFY2(back.faults.isEmpty(), qPrintable(context(back, app)));
        QCOMPARE(back.stored, kSongs);
    }

    // An end between storing a song and sending its job leaves a song with
    // neither image nor job. Made here from a finished import, as such an end
    // leaves the files: one image gone, the import marked unfinished.
    void aSongStoredWithoutItsJobGetsItAtTheNextStart()
    {
        QTemporaryDir work, home;
        AffectuneProcess app(work.path(), home.path());
        QVERIFY2(importedOnce(work, home, app), qPrintable(context(inspect(), app)));
        QStringList drawn;
        for (const QVariantList& row :
             DatabaseFixture::rows(QStringLiteral("SELECT id_song FROM songs")))
            if (QFile::exists(QStringLiteral("resources/moodtrack/%1.PNG").arg(row[0].toInt())))
                drawn << QStringLiteral("resources/moodtrack/%1.PNG").arg(row[0].toInt());
        QVERIFY(!drawn.isEmpty());
        const QString image = drawn.at(randomMs(0, drawn.size() - 1));
        QVERIFY(QFile::remove(image));
        ImportMark().add(library());

        QVERIFY(app.start());
        QVERIFY2(waitFor([&] { return QFile::exists(image) && importDone(); }, 60000),
                 qPrintable(context(inspect(), app)));
        QVERIFY(app.close());
        const Outcome o = inspect();
        report("job never sent", o, QString());
        QVERIFY2(o.faults.isEmpty(), qPrintable(context(o, app)));
        QCOMPARE(o.stored, kSongs);
        QCOMPARE(app.logLines().filter(kAnalysed).size(), kSongs);
    }
};

QTEST_GUILESS_MAIN(TestFaultInjection)
#include "tst_faultinjection.moc"
