// Only the user who runs the programs reaches "tirpipe" and the task files.
// The real Curvewright runs under a umask that lets everything through and
// finds the files and the socket folder left loose, as an older build or a
// careless hand leaves them; a process of another user then tries the socket.
#include "CurvewrightProcess.h"
#include "TestFiles.h"
#include "TirpipeMessage.h"
#include "TrackingJob.h"
#include "TrackingMusic.h"
#include "WaitFor.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kAck = QByteArray::fromHex("0001");

// The permission bits and owner of a path itself (a link is not followed);
// -1 when it does not exist.
int modeOf(const QString& path, uid_t* owner = nullptr)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    if (owner)
        *owner = st.st_uid;
    return int(st.st_mode & 07777);
}

bool makeLoose(const QString& path, const QByteArray& content)
{
    return TestFiles::write(path, content) &&
           ::chmod(QFile::encodeName(path).constData(), 0666) == 0;
}

// What a connecting process ends with (its exit code).
enum Outcome
{
    kCouldNotDrop = 2,
    kNotConnected = 3,
    kNotAnswered = 4,
    kAnswered = 5
};

// In a forked child: become `uid` (unless it is ours), connect to the
// socket, send the message and wait for the answer. Only calls that are safe
// after a fork, on data prepared before it.
[[noreturn]] void connectAs(uid_t uid, gid_t gid, const sockaddr_un& address,
                            const QByteArray& message)
{
    if (uid != ::getuid() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
        ::_exit(kCouldNotDrop);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(kNotConnected);
    // A refused connection may be closed before the message is through.
    [[maybe_unused]] const ssize_t sent =
        ::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
    char answer[2];
    std::size_t got = 0;
    pollfd readable{fd, POLLIN, 0};
    while (got < sizeof answer && ::poll(&readable, 1, 10000) == 1) {
        const ssize_t n = ::read(fd, answer + got, sizeof answer - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::_exit(got == sizeof answer && answer[0] == 0 && answer[1] == 1 ? kAnswered : kNotAnswered);
}

int tryAs(uid_t uid, gid_t gid, const QString& socketPath, const QByteArray& message)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::copy(path.begin(), path.end(), address.sun_path);
    const pid_t child = ::fork();
    if (child == 0)
        connectAs(uid, gid, address, message);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestTirpipeAccess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_tmp;
    std::unique_ptr<CurvewrightProcess> m_generator;
    QString m_song, m_long;
    mode_t m_umask = 0;
    int m_nextId = 1;

    QString image(int id) const
    {
        return m_work.filePath(QStringLiteral("resources/moodtrack/%1.PNG").arg(id));
    }
    QString resource(const char* name) const
    {
        return m_work.filePath(QLatin1String("resources/") + QLatin1String(name));
    }
    QString job(int id) const { return TrackingJob::format(m_song, 16.0, id); }

    // A job of ours after the others: drawn once every earlier one has run.
    bool drawnInTurn(int* id)
    {
        *id = m_nextId++;
        return m_generator->sendJob(job(*id)) == kAck &&
               waitFor([&] { return QFile::exists(image(*id)); }, 60000);
    }

    static bool isRoot() { return ::geteuid() == 0; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_tmp.isValid());
        // Like /tmp: anyone may pass through to the socket folder, which alone keeps them out.
        QCOMPARE(::chmod(QFile::encodeName(m_tmp.path()).constData(), 01777), 0);
        QVERIFY(QDir::setCurrent(m_work.path()));
        for (const char* dir :
             {"resources/mer_data", "resources/moodtrack", "resources/logs/tracking", "music"})
            QVERIFY(QDir().mkpath(QLatin1String(dir)));
        QVERIFY(TrackingMusic::trainTrackingModels(m_work.path()));
        m_song = m_work.filePath(QStringLiteral("music/song.mp3"));
        m_long = m_work.filePath(QStringLiteral("music/long.mp3"));
        QVERIFY(TrackingMusic::writeSong(m_song, 16.0));
        QVERIFY(TrackingMusic::writeSong(m_long, 150.0));

        // Loose leftovers: a blacklist and a lock file anyone may write, and
        // a socket folder of ours that anyone may enter.
        QVERIFY(makeLoose(resource("blacklist.txt"), "/gone.mp3|10|999\n"));
        QVERIFY(makeLoose(resource("tirbuffer.txt.lock"), QByteArray()));
        const QString socketDir = m_tmp.filePath(QStringLiteral("affectune-%1").arg(::getuid()));
        QVERIFY(QDir().mkpath(socketDir));
        QCOMPARE(::chmod(QFile::encodeName(socketDir).constData(), 0777), 0);

        // Whatever either program creates from here on would be open to all
        // unless it sets its own modes.
        m_umask = ::umask(0);
        m_generator = std::make_unique<CurvewrightProcess>(QStringLiteral(CURVEWRIGHT_BINARY),
                                                           m_work.path(), m_tmp.path());
        QVERIFY(m_generator->start());
    }

    void cleanupTestCase()
    {
        m_generator.reset();
        ::umask(m_umask);
    }

    void theSocketAndItsFolderAreTheUsers()
    {
        uid_t owner = 0;
        QCOMPARE(modeOf(m_generator->socketDir(), &owner), 0700);
        QCOMPARE(owner, ::getuid());
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(m_generator->socketPath()).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 077), 0);
        QCOMPARE(st.st_uid, ::getuid());
    }

    // Each file is looked at while it exists: the running mark during a job,
    // the exit mark between "EXIT" and the end, the blacklist after a kill
    // during a job, the buffer once both programs have rewritten it.
    void theTaskFilesAreTheUsersAlone()
    {
        QMap<QString, int> modes;
        const QString running = TrackingJob::format(m_long, 150.0, 500);
        QCOMPARE(m_generator->sendJob(running), kAck);
        QCOMPARE(m_generator->sendJob(job(501)), kAck);
        QVERIFY(waitFor([&] { return QFile::exists(resource("tirbuffer.running")); }, 30000));
        modes[QStringLiteral("tirbuffer.running")] = modeOf(resource("tirbuffer.running"));
        modes[QStringLiteral("tirbuffer.txt")] = modeOf(resource("tirbuffer.txt"));
        m_generator->kill();
        QVERIFY(m_generator->start());
        QVERIFY(waitFor([&] { return QFile::exists(image(501)); }, 60000));
        QVERIFY(TestFiles::lines(resource("blacklist.txt")).contains(running));
        modes[QStringLiteral("blacklist.txt")] = modeOf(resource("blacklist.txt"));
        modes[QStringLiteral("tirbuffer.txt.lock")] = modeOf(resource("tirbuffer.txt.lock"));

        // The buffer as the generator rewrites it when a job is done and others wait.
        QCOMPARE(m_generator->sendJob(TrackingJob::format(m_long, 150.0, 502)), kAck);
        QCOMPARE(m_generator->sendJob(TrackingJob::format(m_long, 150.0, 503)), kAck);
        QCOMPARE(m_generator->sendJob(job(504)), kAck);
        QVERIFY(waitFor([&] { return m_generator->log().contains(QStringLiteral("db id:  503")); },
                        60000));
        modes[QStringLiteral("tirbuffer.txt (rewritten)")] = modeOf(resource("tirbuffer.txt"));

        QCOMPARE(m_generator->send(TirpipeMessage::encode(QStringLiteral("EXIT"))), kAck);
        modes[QStringLiteral("tirbuffer.exit")] = modeOf(resource("tirbuffer.exit"));
        m_generator->kill();
        QVERIFY(m_generator->start());
        QVERIFY(waitFor([&] { return QFile::exists(image(504)); }, 120000));

        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            QVERIFY2(it.value() == 0600,
                     qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value(), 0, 8)));
    }

    void anotherUserIsRefused_data()
    {
        QTest::addColumn<bool>("asAnotherUser");
        QTest::addColumn<bool>("folderOpened");
        QTest::addColumn<int>("expected");
        // The same child as ourselves: the way in works, so a refusal below is the refusal.
        QTest::newRow("ourselves") << false << false << int(kAnswered);
        // The folder keeps others out before they reach the socket.
        QTest::newRow("another user") << true << false << int(kNotConnected);
        // Should the folder and the socket be opened (by hand, by a file
        // system without modes), the generator itself still refuses.
        QTest::newRow("another user, folder opened") << true << true << int(kNotAnswered);
    }

    void anotherUserIsRefused()
    {
        QFETCH(bool, asAnotherUser);
        QFETCH(bool, folderOpened);
        QFETCH(int, expected);
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        if (asAnotherUser) {
            if (!isRoot())
                QSKIP("Only root can start a process as another user; run the test as root to see "
                      "the refusal.");
            const passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody && nobody->pw_uid != ::getuid());
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
        }
        const QByteArray dir = QFile::encodeName(m_generator->socketDir());
        const QByteArray socket = QFile::encodeName(m_generator->socketPath());
        if (folderOpened)
            QVERIFY(::chmod(dir.constData(), 0777) == 0 && ::chmod(socket.constData(), 0777) == 0);
        const int theirs = m_nextId++;
        const int outcome =
            tryAs(uid, gid, m_generator->socketPath(), TirpipeMessage::encode(job(theirs)));
        ::chmod(dir.constData(), 0700);
        ::chmod(socket.constData(), 0700);
        QCOMPARE(outcome, expected);

        // Serving goes on; a job of theirs would have run before ours.
        QCOMPARE(m_generator->send(TirpipeMessage::encode(QStringLiteral("PING"))), kAck);
        int ours = 0;
        QVERIFY(drawnInTurn(&ours));
        QCOMPARE(QFile::exists(image(theirs)), expected == kAnswered);
        QCOMPARE(m_generator->process().state(), QProcess::Running);
        if (expected == kNotAnswered)
            QVERIFY2(m_generator->log().contains(
                         QStringLiteral("Refused a connection from uid %1").arg(uid)),
                     qPrintable(m_generator->log().right(2000)));
    }

    void aFolderNotSafelyOursIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a folder of ours") << QStringLiteral("link");
        QTest::newRow("another user's folder") << QStringLiteral("foreign");
        QTest::newRow("a file in its place") << QStringLiteral("file");
    }

    // Neither program uses a socket folder another user could have set up:
    // the generator leaves, the application's side finds no server name.
    void aFolderNotSafelyOursIsNotUsed()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("foreign") && !isRoot())
            QSKIP("Only root can make a folder another user owns.");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString dir = tmp.filePath(QStringLiteral("affectune-%1").arg(::getuid()));
        const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, dir));
        } else if (kind == QLatin1String("file")) {
            QVERIFY(TestFiles::write(dir, "x"));
        } else {
            QVERIFY(QDir().mkpath(dir));
            const passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QCOMPARE(::chown(QFile::encodeName(dir).constData(), nobody->pw_uid, nobody->pw_gid),
                     0);
            QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
        }

        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const QString clientSide = TirpipeMessage::serverPath();
        qputenv("TMPDIR", previous);
        QCOMPARE(clientSide, QString());

        QTemporaryDir work;
        QVERIFY(work.isValid() &&
                QDir(work.path()).mkpath(QStringLiteral("resources/logs/tracking")));
        CurvewrightProcess second(QStringLiteral(CURVEWRIGHT_BINARY), work.path(), tmp.path());
        QVERIFY(!second.start());
        QVERIFY(second.process().waitForFinished(20000));
        QCOMPARE(second.process().exitCode(), 1);
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        if (kind == QLatin1String("foreign"))
            QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                     QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTirpipeAccess)
#include "tst_tirpipeaccess.moc"
