// The marks of an import cut short, in a working directory of their own: the
// folders still to import, and the songs being read when runs ended.
#include "ImportMark.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray linesOf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

// What a file holds now; "absent" when there is none.
QStringList contentOf(const char* path)
{
    return QFile::exists(QLatin1String(path)) ? TestFiles::lines(QLatin1String(path))
                                              : QStringList{QStringLiteral("absent")};
}

// Deeper until the stack is gone.
volatile int g_depthLimit = 1 << 30;
int deepen(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth > g_depthLimit)
        return 0;
    return deepen(depth + 1) + frame[0];
}

} // namespace

class TestImportMark : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_previous;

private slots:
    void initTestCase()
    {
        m_previous = QDir::currentPath();
        QVERIFY(m_work.isValid() && QDir(m_work.path()).mkdir(QStringLiteral("resources")));
        QVERIFY(QDir::setCurrent(m_work.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previous); }
    void init() { ImportMark().clear(); }

    void foldersAreKeptInOrderAndRemovedWithTheirSubFolders()
    {
        ImportMark mark;
        for (const char* folder :
             {"/music/a", "/music/a/sub", "/music/ab", "/música/c", "/music/a"})
            mark.add(QString::fromUtf8(folder));
        QCOMPARE(mark.folders(),
                 (QStringList{QStringLiteral("/music/a"), QStringLiteral("/music/a/sub"),
                              QStringLiteral("/music/ab"), QString::fromUtf8("/música/c")}));
        mark.remove(QStringLiteral("/music/a"));
        QCOMPARE(mark.folders(),
                 (QStringList{QStringLiteral("/music/ab"), QString::fromUtf8("/música/c")}));
        // Private: the file names the user's folders.
        QCOMPARE(QFile::permissions(QLatin1String(ImportMark::kPath)) & 0x0077,
                 QFileDevice::Permissions());
        mark.remove(QStringLiteral("/music/ab"));
        mark.remove(QString::fromUtf8("/música/c"));
        QVERIFY(mark.folders().isEmpty());
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kPath)));
    }

    void theSongInHandIsNamedUntilItIsDone()
    {
        const QString song = QString::fromUtf8("/music/雨の歌.mp3");
        ImportMark::setSongInHand(song);
        QCOMPARE(contentOf(ImportMark::kSongPath), QStringList{song});
        ImportMark::setSongInHand(QStringLiteral("/music/next.mp3"));
        QCOMPARE(contentOf(ImportMark::kSongPath), QStringList{QStringLiteral("/music/next.mp3")});
        ImportMark::setSongInHand(QString());
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kSongPath)));
    }

    // A crash on a song: it is read again. A second crash on it: it is passed
    // over, and the count survives later ends. A kill or a power cut leaves
    // no crash mark and blames no song.
    void aSongTwoCrashesHappenedOnIsToBeSkipped_data()
    {
        QTest::addColumn<QStringList>("inHand");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QStringList>("suspects");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("suspectsAfter");
        const QString x = QStringLiteral("/music/x.mp3"), y = QStringLiteral("/music/y.mp3");
        const QStringList absent{QStringLiteral("absent")}, none;
        QTest::newRow("a clean end") << none << false << none << none << absent;
        QTest::newRow("first crash on a song")
            << QStringList{x} << true << none << none << QStringList{x};
        QTest::newRow("second crash on it")
            << QStringList{x} << true << QStringList{x} << QStringList{x} << QStringList{x, x};
        QTest::newRow("a kill on it blames it not")
            << QStringList{x} << false << QStringList{x} << none << QStringList{x};
        QTest::newRow("a crash on another song")
            << QStringList{y} << true << QStringList{x} << none << QStringList{x, y};
        QTest::newRow("a later clean end keeps the count")
            << none << false << QStringList{x, y, x} << QStringList{x} << QStringList{x, y, x};
        QTest::newRow("a crash between songs blames none")
            << none << true << QStringList{x} << none << QStringList{x};
        QTest::newRow("a torn mark names no song")
            << QStringList{QStringLiteral("/music/x.m")} << true << QStringList{x} << none
            << QStringList{x, QStringLiteral("/music/x.m")};
    }

    void aSongTwoCrashesHappenedOnIsToBeSkipped()
    {
        QFETCH(QStringList, inHand);
        QFETCH(bool, crashed);
        QFETCH(QStringList, suspects);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, suspectsAfter);
        if (!inHand.isEmpty())
            QVERIFY(TestFiles::write(QLatin1String(ImportMark::kSongPath), linesOf(inHand)));
        if (crashed)
            QVERIFY(TestFiles::write(QLatin1String(ImportMark::kCrashedPath), QByteArray()));
        if (!suspects.isEmpty())
            QVERIFY(TestFiles::write(QLatin1String(ImportMark::kSuspectsPath), linesOf(suspects)));
        QCOMPARE(ImportMark().noteEndedRun(), skipped);
        QCOMPARE(contentOf(ImportMark::kSuspectsPath), suspectsAfter);
        // Noted once: a second look at the same start changes nothing.
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kSongPath)));
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kCrashedPath)));
        QCOMPARE(ImportMark().noteEndedRun(), skipped);
        QCOMPARE(contentOf(ImportMark::kSuspectsPath), suspectsAfter);
    }

    // Fatal signals in a child, so the test lives on: each leaves the mark
    // and still ends the process as it would have; a signal its starter
    // chose to ignore stays ignored, and marks nothing.
    void aCrashLeavesItsMark_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<int>("endedBy"); // 0: it lived on
        QTest::newRow("a fault") << QStringLiteral("fault") << false << int(SIGSEGV);
        QTest::newRow("a stack overflow") << QStringLiteral("overflow") << false << int(SIGSEGV);
        QTest::newRow("a fault sent by kill") << QStringLiteral("raise") << false << int(SIGSEGV);
        QTest::newRow("an abort") << QStringLiteral("abort") << false << int(SIGABRT);
        QTest::newRow("an ignored signal sent") << QStringLiteral("raise") << true << 0;
    }

    void aCrashLeavesItsMark()
    {
        QFETCH(QString, how);
        QFETCH(bool, ignored);
        QFETCH(int, endedBy);
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kCrashedPath)));
        // What a sanitizer put there is not under test: the default ends it.
        ::signal(SIGSEGV, ignored ? SIG_IGN : SIG_DFL);
        ImportMark::watchForCrashes();
        const pid_t child = ::fork();
        if (child == 0) {
            if (how == QLatin1String("overflow")) {
                // Not the test framework's own stack for signals.
                stack_t none = {};
                none.ss_flags = SS_DISABLE;
                ::sigaltstack(&none, nullptr);
                ImportMark::watchThisThread();
                std::_Exit(deepen(0));
            } else if (how == QLatin1String("fault")) {
                volatile std::uintptr_t unmapped = 8;
                *reinterpret_cast<volatile int*>(unmapped) = 1;
            } else if (how == QLatin1String("abort")) {
                std::abort();
            } else {
                ::raise(SIGSEGV);
            }
            ::_exit(0);
        }
        ::signal(SIGSEGV, SIG_DFL);
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (endedBy) {
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), endedBy);
        } else {
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QCOMPARE(QFile::exists(QLatin1String(ImportMark::kCrashedPath)), endedBy != 0);
    }

    // Folders still to import after an end with files gone: the songs passed
    // over stay passed over when those folders are walked again.
    void keepingSomeFoldersKeepsTheSongMarks()
    {
        ImportMark mark;
        for (const char* folder : {"/music/a", "/music/b", "/music/c"})
            mark.add(QLatin1String(folder));
        QVERIFY(TestFiles::write(QLatin1String(ImportMark::kSuspectsPath),
                                 "/music/b/x.mp3\n/music/b/x.mp3\n"));
        mark.keepOnly({QStringLiteral("/music/b")});
        QCOMPARE(mark.folders(), QStringList{QStringLiteral("/music/b")});
        QCOMPARE(mark.noteEndedRun(), QStringList{QStringLiteral("/music/b/x.mp3")});
    }

    void clearingForgetsFoldersAndSongs()
    {
        ImportMark mark;
        QVERIFY(TestFiles::write(QLatin1String(ImportMark::kCrashedPath), QByteArray()));
        mark.add(QStringLiteral("/music/a"));
        ImportMark::setSongInHand(QStringLiteral("/music/a/x.mp3"));
        QVERIFY(mark.noteEndedRun().isEmpty());
        ImportMark::setSongInHand(QStringLiteral("/music/a/y.mp3"));
        QVERIFY(TestFiles::write(QLatin1String(ImportMark::kCrashedPath), QByteArray()));
        mark.clear();
        for (const char* path : {ImportMark::kPath, ImportMark::kSongPath,
                                 ImportMark::kSuspectsPath, ImportMark::kCrashedPath})
            QVERIFY2(!QFile::exists(QLatin1String(path)), path);
    }
};

QTEST_GUILESS_MAIN(TestImportMark)
#include "tst_importmark.moc"
