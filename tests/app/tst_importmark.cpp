// The marks of an import cut short, in a working directory of their own: the
// folders still to import, and the songs being read when runs ended.
#include "ImportMark.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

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

    // A real fault in this process, in a child so the test lives on: the
    // mark is left, and the fault still ends the process as before.
    void aCrashLeavesItsMark()
    {
        QVERIFY(!QFile::exists(QLatin1String(ImportMark::kCrashedPath)));
        // What a sanitizer put there is not under test: the default ends it.
        ::signal(SIGSEGV, SIG_DFL);
        ImportMark::watchForCrashes();
        const pid_t child = ::fork();
        if (child == 0) {
            ::raise(SIGSEGV);
            ::_exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGSEGV);
        QVERIFY(QFile::exists(QLatin1String(ImportMark::kCrashedPath)));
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
