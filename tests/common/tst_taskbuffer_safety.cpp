/*
 * Drives the task buffer, the blacklist and their lock file into failures on a real file system,
 * then checks what is left on disk and in the log. init gives a test row a fresh folder and log
 * capture; the row prepares its files, runs an operation by name through run() or calls the
 * classes directly, and compares contents, permissions and messages. A folder in a file's place
 * makes opening fail, and a lowered file size limit makes writing fail halfway. The umask and the
 * size limit belong to the whole process, so guard objects set them for one scope and put them
 * back.
 */
#include "LogCapture.h"
#include "QsLog.h"
#include "TaksPersistenceManager.h"
#include "TaskBufferDir.h"
#include "TaskBufferKit.h"
#include "TaskFile.h"
#include "TaskFileLock.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TaskBufferKit;

namespace {

// Files created while it lives get every permission the code asks for.
class OpenUmask
{
public:
    // The umask takes permission bits away from new files. Under a strict one such as 077, a file
    // requested with 0666 would still come out as 0600 and hide the mistake.
    OpenUmask() : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Lets regular files grow only to a size, as a full disk would; writes past it fail.
class FileSizeLimit
{
public:
    // Lowers only the soft limit: a process without privileges may raise that again up to the hard
    // limit, which the destructor relies on. The limit covers every regular file the process
    // writes, even redirected test output, so keep the guard's scope short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default SIGXFSZ ends the process at a write past the limit. Ignored, it leaves an
        // ordinary write error (EFBIG) that the tested code can report. This has to happen before
        // the limit is lowered.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back first, while the signal is still ignored; in the other order a write in
    // between could end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    // False if the limit could not be set. Tests check it first, because without the limit the
    // writes would simply succeed.
    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
    bool m_active = false;
};

} // namespace

// Files that cannot be opened, read or written, the files' permissions, and the lock.
class TestTaskBufferSafety : public QObject
{
    Q_OBJECT

private slots:
    // The tests also look for INFO and WARN messages, so the level must let those through, not
    // just errors.
    void initTestCase() { QsLogging::Logger::instance().setLoggingLevel(QsLogging::TraceLevel); }

    // Qt Test calls this before each data row, not just once per test function, so rows cannot see
    // each other's files or messages.
    void init()
    {
        m_dir = std::make_unique<TaskBufferDir>();
        QVERIFY(m_dir->isValid());
        m_log = std::make_unique<LogCapture>();
    }

    // Undoes init in reverse order. It also runs when init failed, and then resetting an empty
    // pointer does nothing.
    void cleanup()
    {
        m_log.reset();
        m_dir.reset();
    }

    // "directory" names the path to occupy with a folder, empty for none. "expected" is what the
    // operation returns, and "errors" is the complete ERROR log in order, so an extra or reordered
    // message fails the row.
    void failuresAreLogged_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QByteArray>("bufferAfter");
        QTest::addColumn<QByteArray>("blacklistAfter");
        const QByteArray none = TaskBufferDir::absent();
        // The text expected from TaskBufferDir::state() for a path that is a folder, which keeps
        // it distinct from an absent file.
        const QByteArray folder = QByteArrayLiteral("<unreadable>");

        QTest::newRow("buffer is a folder: persist")
            << QStringLiteral("persist") << kBuffer << none << QStringList()
            << QStringList{kNoBufferToWrite} << folder << none;
        QTest::newRow("blacklist is a folder: addToBlacklist")
            << QStringLiteral("addToBlacklist") << kBlacklist << none << QStringList()
            << QStringList{kNoBlacklistToWrite} << none << folder;
        QTest::newRow("no blacklist yet")
            << QStringLiteral("getBacklist") << QString() << none << QStringList()
            << QStringList{kNoBlacklistToRead} << none << none;
        QTest::newRow("blacklist is a folder: getBacklist")
            << QStringLiteral("getBacklist") << kBlacklist << none << QStringList()
            << QStringList{kNoBlacklistToRead} << none << folder;
        // No job waits: nothing to report beyond the blacklist not made yet.
        QTest::newRow("no buffer: getAll rejecting")
            << QStringLiteral("getAll rejecting") << QString() << none << QStringList()
            << QStringList{kNoBlacklistToRead} << none << none;
        // The blacklist error comes before the buffer error, so this row also pins the order in
        // which getAll reads the two files.
        QTest::newRow("buffer is a folder: getAll")
            << QStringLiteral("getAll") << kBuffer << none << QStringList()
            << QStringList{kNoBlacklistToRead, kNoBufferToRead} << folder << none;
        // The rejected job stays first in the buffer rather than vanish from both files.
        QTest::newRow("blacklist cannot take the rejected job")
            << QStringLiteral("getAll rejecting") << kBlacklist << QByteArray("T1\nT2\n")
            << QStringList{QStringLiteral("T2")}
            << QStringList{kNoBlacklistToRead, kNoBlacklistToWrite} << QByteArray("T1\nT2\n")
            << folder;
        QTest::newRow("buffer is a folder: remove")
            << QStringLiteral("remove") << kBuffer << none << QStringList()
            << QStringList{kNoBlacklistToRead, kNoBufferToRead, kBufferKept} << folder << none;
    }
    // Each row must leave the files as stated and must not log T1 as removed, since no row here
    // gets as far as removing it.
    void failuresAreLogged()
    {
        QFETCH(QString, operation);
        QFETCH(QString, directory);
        QFETCH(QByteArray, buffer);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, errors);
        QFETCH(QByteArray, bufferAfter);
        QFETCH(QByteArray, blacklistAfter);
        QVERIFY(TaskBufferDir::setState(kBuffer, buffer));
        // Comes after the buffer is set up: in the rows that put a folder at the buffer's path,
        // "buffer" is absent, so the path is free for mkdir.
        if (!directory.isEmpty())
            QVERIFY(QDir().mkdir(directory));

        QCOMPARE(run(operation, QStringLiteral("T1")), expected);

        QCOMPARE(m_log->messages(QStringLiteral("ERROR")), errors);
        QCOMPARE(TaskBufferDir::state(kBuffer), bufferAfter);
        QCOMPARE(TaskBufferDir::state(kBlacklist), blacklistAfter);
        QVERIFY(
            !m_log->messages(QStringLiteral("INFO")).contains(removed(QStringLiteral("T1"), 0)));
    }

    // Rewriting a buffer that exists but cannot be read would empty it. A
    // folder in its place cannot be read even by root, who reads every file.
    void unreadableBufferIsKept()
    {
        // The inner folder gives the buffer's path some content, so the test notices if the folder
        // is replaced or emptied.
        QVERIFY(QDir().mkpath(kBuffer + QStringLiteral("/inside")));

        run(QStringLiteral("remove"), QStringLiteral("T1"));

        QVERIFY(QFileInfo(kBuffer).isDir());
        QVERIFY(QFileInfo::exists(kBuffer + QStringLiteral("/inside")));
        QCOMPARE(m_log->messages(QStringLiteral("ERROR")),
                 (QStringList{kNoBlacklistToRead, kNoBufferToRead, kBufferKept}));
    }

    // Without the folder the lock file cannot be created either. persist then warns, goes on
    // without the lock and fails at the buffer itself, hence one WARN and one ERROR. Neither step
    // may create the missing folder.
    void withoutResourcesFolderNothingIsCreated()
    {
        QVERIFY(QDir(QStringLiteral("resources")).removeRecursively());
        run(QStringLiteral("persist"), QStringLiteral("T1"));
        QCOMPARE(m_log->messages(QStringLiteral("ERROR")), QStringList{kNoBufferToWrite});
        QCOMPARE(m_log->messages(QStringLiteral("WARN")),
                 QStringList{QStringLiteral("[TaskFileLock::TaskFileLock] Going on without the "
                                            "lock: could not lock \"%1\" ")
                                 .arg(kLock)});
        QVERIFY(!QFile::exists(QStringLiteral("resources")));
    }

    // "oldFiles" exist beforehand with mode 0666, and "checked" must end as 0600. The rows cover
    // both ways to get there: creating a file privately and tightening one that is already there.
    void filesArePrivate_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("oldFiles");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("persist creates the buffer")
            << QStringLiteral("persist") << QStringList() << QStringList{kBuffer, kLock};
        QTest::newRow("addToBlacklist creates the blacklist")
            << QStringLiteral("addToBlacklist") << QStringList() << QStringList{kBlacklist, kLock};
        QTest::newRow("getBacklist creates only the lock")
            << QStringLiteral("getBacklist") << QStringList() << QStringList{kLock};
        QTest::newRow("rejection rewrites the buffer, creates the blacklist")
            << QStringLiteral("getAll rejecting") << QStringList{kBuffer}
            << QStringList{kBuffer, kBlacklist, kLock};
        QTest::newRow("remove rewrites an old buffer")
            << QStringLiteral("remove") << QStringList{kBuffer} << QStringList{kBuffer};
        QTest::newRow("persist tightens an old buffer")
            << QStringLiteral("persist") << QStringList{kBuffer} << QStringList{kBuffer};
        QTest::newRow("addToBlacklist tightens an old blacklist")
            << QStringLiteral("addToBlacklist") << QStringList{kBlacklist}
            << QStringList{kBlacklist};
        QTest::newRow("an old lock file is tightened")
            << QStringLiteral("getBacklist") << QStringList{kLock} << QStringList{kLock};
    }
    void filesArePrivate()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, checked);
        const OpenUmask umask;
        for (const QString& file : oldFiles) {
            // T2 is the job later passed to run(), so "remove" finds a line to take out and really
            // rewrites the buffer, with T0 left in it.
            QVERIFY(TaskBufferDir::setState(file, "T0\nT2\n"));
            // Set explicitly, so the starting mode does not depend on how setState creates the
            // file.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
        }

        run(operation, QStringLiteral("T2"));

        for (const QString& file : checked) {
            const int mode = TaskBufferDir::mode(file);
            // The mode is printed in base 8, so a failure reads like a chmod value.
            QVERIFY2(mode == 0600, qPrintable(QStringLiteral("%1: %2").arg(file).arg(mode, 0, 8)));
        }
    }

    void failedAppendLeavesNoHalfLine_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("persist") << QStringLiteral("persist") << kBuffer
                                 << QStringLiteral("[TaksPersistenceManager::persist] Could not "
                                                   "write to the file 'resources/tirbuffer.txt'. ");
        QTest::newRow("addToBlacklist")
            << QStringLiteral("addToBlacklist") << kBlacklist
            << QStringLiteral("[TaksPersistenceManager::addToBlacklist] Could not write to the "
                              "file 'resources/blacklist.txt'. ");
    }
    // An append that runs out of room must leave the file as it was. Leftover bytes would have no
    // line feed, and the next job would be glued to them.
    void failedAppendLeavesNoHalfLine()
    {
        QFETCH(QString, operation);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const QByteArray before = utf8Lines({kCancion, kAme});
        QVERIFY(TaskBufferDir::setState(file, before));
        {
            // Room for a few bytes of the next line only.
            const FileSizeLimit full(rlim_t(before.size() + 5));
            QVERIFY(full.active());
            // The job is 30 characters plus a line feed, 31 bytes, but only 5 fit: "/musi" could
            // reach the file before the write fails.
            run(operation, QStringLiteral("/music/does not fit.mp3|200|30"));
        }
        QCOMPARE(TaskBufferDir::state(file), before);
        QCOMPARE(m_log->messages(QStringLiteral("ERROR")), QStringList{error});

        // With the limit lifted, the next append must start on a line of its own; a leftover would
        // give "/musiT3".
        run(operation, QStringLiteral("T3"));
        QCOMPARE(TaskBufferDir::state(file), before + "T3\n");
    }

    void failedRewriteKeepsTheBuffer_data()
    {
        QTest::addColumn<bool>("rejecting");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QByteArray>("blacklistAfter");
        QStringList later;
        // arg() replaces both %1 markers, so job 1 is "/music/song 1.mp3|200.5|1". Counting starts
        // at 1 because job 0 is the one rejected.
        for (int i = 1; i < 40; ++i)
            later << QStringLiteral("/music/song %1.mp3|200.5|%1").arg(i);
        QTest::newRow("remove") << false << QStringList() << TaskBufferDir::absent();
        // The rejected job ends up in both files: the blacklist took it, but the buffer could not
        // be rewritten without it.
        QTest::newRow("rejection at start-up")
            << true << later << QByteArray("/music/song 0.mp3|200.5|0\n");
    }
    void failedRewriteKeepsTheBuffer()
    {
        QFETCH(bool, rejecting);
        QFETCH(QStringList, expected);
        QFETCH(QByteArray, blacklistAfter);
        QStringList tasks;
        for (int i = 0; i < 40; ++i)
            tasks << QStringLiteral("/music/song %1.mp3|200.5|%1").arg(i);
        const QByteArray before = utf8Lines(tasks);
        QVERIFY(TaskBufferDir::setState(kBuffer, before));
        QStringList result;
        {
            // Enough for the blacklist, too little for a new copy of the buffer.
            const FileSizeLimit full(rlim_t(before.size() / 2));
            QVERIFY(full.active());
            TaksPersistenceManager store;
            if (rejecting)
                result = store.getAll(true);
            else
                store.remove(tasks.first());
        }
        QCOMPARE(TaskBufferDir::state(kBuffer), before);
        QCOMPARE(result, expected);
        QCOMPARE(TaskBufferDir::state(kBlacklist), blacklistAfter);
        // Only the last error is compared, as others may come before it.
        QCOMPARE(m_log->messages(QStringLiteral("ERROR")).last(), kBufferKept);
        QVERIFY(!m_log->messages(QStringLiteral("INFO")).contains(removed(tasks.first(), 39)));
        // No half-written copy is left behind either.
        QCOMPARE(QDir(QStringLiteral("resources")).entryList(QDir::Files),
                 (QStringList{QStringLiteral("blacklist.txt"), QStringLiteral("tirbuffer.txt"),
                              QStringLiteral("tirbuffer.txt.lock")}
                      .mid(rejecting ? 0 : 1)));
    }

    // persist logs before it waits for the lock, so the log shows when it waits.
    void persistWaitsForAnotherThreadsLock()
    {
        // The lock has to keep out another thread of the same process, not only another process.
        auto held = std::make_unique<TaskFileLock>(kLock);
        QVERIFY(held->isLocked());
        std::thread waiter([] { TaksPersistenceManager().persist(QStringLiteral("waiter")); });
        // The number of passes is bounded, so a message that never comes cannot hang the loop.
        for (int i = 0;
             i < 100000 &&
             !m_log->messages(QStringLiteral("INFO")).contains(persisted(QStringLiteral("waiter")));
             ++i)
            QThread::msleep(1);
        // Appends through TaskFile directly, because persist would wait for the lock this test is
        // holding.
        QVERIFY(TaskFile(kBuffer).append(QStringLiteral("holder")) == TaskFile::Result::Done);
        // Must come before join(): the waiter cannot finish while the lock is held. The order
        // "holder", "waiter" shows that it did wait.
        held.reset();
        waiter.join();
        QCOMPARE(TaskBufferDir::state(kBuffer), QByteArray("holder\nwaiter\n"));
    }

private:
    std::unique_ptr<TaskBufferDir> m_dir;
    std::unique_ptr<LogCapture> m_log;
};

QTEST_GUILESS_MAIN(TestTaskBufferSafety)
#include "tst_taskbuffer_safety.moc"
