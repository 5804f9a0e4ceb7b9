#include "LogCapture.h"
#include "TIRProcessSingleton.h"
#include "TaksPersistenceManager.h"
#include "TestFiles.h"
#include "TrackingFixture.h"
#include "TrackingMusic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <signal.h>

using namespace TrackingFixture;
using namespace TrackingMusic;

namespace {

const QString kBuffer = QStringLiteral("resources/tirbuffer.txt");
const QString kBlacklist = QStringLiteral("resources/blacklist.txt");
const QString kBacklog = QStringLiteral("[TIRProcessSingleton::left4trackingAnalysis] ");
const QString kSend = QStringLiteral("[TIRProcessSingleton::sendJobAndWaitForAck] ");
const QString kCrash = QStringLiteral("[TIRProcessSingleton::generatorEnded] ");
const QString kBorn =
    QStringLiteral("[TIRProcessSingleton::TIRProcessSingleton] A helper is born! ");
const QString kKilling = QStringLiteral("[TIRProcessSingleton::terminate] Killing the helper ");

// The messages as the log stream writes them: every item followed by a blank.
QString statusMessage(const QString& prefix, int state)
{
    return prefix + QStringLiteral("TIR process status:  %1 ").arg(state);
}
QString restartMessage(const QString& prefix)
{
    return prefix + QStringLiteral("Restarted the TIR process. ");
}

// Waits until `done` holds or `ms` pass, spinning the event loop unless told
// not to (a GUI thread busy elsewhere).
template <typename F> bool waitFor(F done, int ms, bool events = true)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        if (events)
            QTest::qWait(20);
        else
            QThread::msleep(20);
    }
    return true;
}

QStringList lines(const QString& file)
{
    return QFile::exists(file) ? TestFiles::lines(file) : QStringList();
}

QString image(int id)
{
    return QStringLiteral("resources/moodtrack/%1.PNG").arg(id);
}

// Qt's warnings about objects used from a thread they do not belong to.
QMutex g_warningsLock;
QStringList g_threadWarnings;
QtMessageHandler g_previousHandler = nullptr;

void recordThreadWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("thread"), Qt::CaseInsensitive)) {
        QMutexLocker lock(&g_warningsLock);
        g_threadWarnings << text;
    }
    g_previousHandler(type, context, text);
}

QStringList threadWarnings()
{
    QMutexLocker lock(&g_warningsLock);
    return g_threadWarnings;
}

} // namespace

// The client against the real Curvewright, in a working directory of its own
// and with its "tirpipe" socket in a temporary folder of its own. There is one
// client per process and terminating it is final, so the terminate tests come
// last and the cases run in order.
class TestTrackingClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_socketDir;
    LogCapture m_log;
    TIRProcessSingleton* m_client = nullptr;
    QString m_short, m_long;

    QString generatorLog() const
    {
        QString all;
        const QDir dir(m_work.filePath(QStringLiteral("resources/logs/tracking")));
        for (const QString& name :
             dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            all += QString::fromUtf8(TestFiles::read(dir.filePath(name)));
        return all;
    }

    QStringList restartsSince(int from) const
    {
        QStringList found;
        const QStringList warnings = m_log.messages(QStringLiteral("WARN"));
        for (int i = from; i < warnings.size(); ++i)
            if (warnings.at(i).contains(QLatin1String("Restarted the TIR process.")))
                found << warnings.at(i);
        return found;
    }
    int warnCount() const { return m_log.messages(QStringLiteral("WARN")).size(); }
    int infoCount() const { return m_log.messages(QStringLiteral("INFO")).size(); }
    QStringList infoSince(int from) const
    {
        return m_log.messages(QStringLiteral("INFO")).mid(from);
    }

    // The one running generator, or -1.
    qint64 generatorPid() const
    {
        const QList<qint64> children = curvewrightChildren();
        return children.size() == 1 ? children.first() : -1;
    }

    // Kills the generator as a user or a crash would, and lets the client's
    // event loop see it end.
    bool killFromOutside()
    {
        const qint64 pid = generatorPid();
        if (pid < 0 || ::kill(pid_t(pid), SIGKILL) != 0)
            return false;
        return waitFor([&] { return isGone(pid); }, 30000);
    }

    // A job sent to a generator that is still starting reaches it over the
    // socket only, not also as a leftover of the buffer (to be blacklisted as
    // the job that crashed it).
    bool ranOnceAndStaysOffTheBlacklist(const QString& job) const
    {
        const QString received = QStringLiteral("Received job:  \"") + job + QLatin1Char('"');
        return generatorLog().count(received) == 1 && !lines(kBlacklist).contains(job);
    }

    bool hasImage(int id) const { return QFile::exists(image(id)); }
    // Drawn and out of the buffer, so a kill cannot catch its last step.
    bool finished(const QString& job, int id) const
    {
        return hasImage(id) && !lines(kBuffer).contains(job);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_socketDir.isValid());
        // The client and the generator it starts find "tirpipe" here.
        qputenv("TMPDIR", QFile::encodeName(m_socketDir.path()));
        QVERIFY(QDir::setCurrent(m_work.path()));
        QDir here;
        for (const char* dir :
             {"resources/mer_data", "resources/moodtrack", "resources/logs", "music"})
            QVERIFY(here.mkpath(QLatin1String(dir)));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));
        QVERIFY(QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/moodtrack/default.PNG"),
                            QStringLiteral("resources/moodtrack/default.PNG")));
        QVERIFY(trainTrackingModels(m_work.path()));
        m_short = m_work.filePath(QStringLiteral("music/short song.mp3"));
        m_long = m_work.filePath(QStringLiteral("music/long song.mp3"));
        QVERIFY(writeSong(m_short, 16.0));
        QVERIFY(writeSong(m_long, 300.0));
        g_previousHandler = qInstallMessageHandler(recordThreadWarnings);
    }

    void cleanupTestCase()
    {
        // Whatever failed before, leave no generator behind.
        if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
            client->terminate();
        qInstallMessageHandler(g_previousHandler);
        QVERIFY(threadWarnings().isEmpty());
    }

    void theFirstCallStartsTheGenerator()
    {
        m_client = TIRProcessSingleton::getInstance();
        QVERIFY(m_client);
        QCOMPARE(TIRProcessSingleton::getInstance(), m_client);
        QCOMPARE(infoSince(0).count(kBorn), 1);
        QVERIFY(generatorPid() > 0);

        // It listens: the probe is answered, and "PING" is no job.
        QVERIFY(!m_client->isReady());
        QVERIFY(QMetaObject::invokeMethod(m_client, "doPing", Qt::DirectConnection));
        QVERIFY(m_client->isReady());
        QVERIFY(!lines(kBuffer).contains(QStringLiteral("PING")));
        QVERIFY(!generatorLog().contains(QStringLiteral("Received job:  \"PING\"")));
    }

    void aJobGetsItsImageAndLeavesTheBuffer()
    {
        const QString job = TrackingFixture::job(m_short, 16.0, 7);
        QVERIFY(m_client->sendJob(job));
        QVERIFY2(waitFor([&] { return finished(job, 7); }, 60000),
                 qPrintable(generatorLog().right(3000)));
        // It arrived once, over the socket, not a second time from the buffer.
        QVERIFY(ranOnceAndStaysOffTheBlacklist(job));
        QCOMPARE(m_client->left4trackingAnalysis(1), 0);
        QVERIFY(infoSince(0).contains(statusMessage(kBacklog, 2)));
    }

    void theBacklogCountsTheJobsStillWaiting_data()
    {
        QTest::addColumn<QStringList>("buffered");
        QTest::addColumn<QStringList>("blacklisted");
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("waiting");
        const QString a = QStringLiteral("/m/a.mp3|200|901");
        const QString b = QStringLiteral("/m/b.mp3|180|902");
        const QString c = QStringLiteral("/m/c.mp3|150|903");
        QTest::newRow("nothing") << QStringList() << QStringList() << 0 << 0;
        QTest::newRow("two jobs") << QStringList{a, b} << QStringList() << 0 << 2;
        QTest::newRow("one of them blacklisted") << QStringList{a, b} << QStringList{b} << 0 << 1;
        QTest::newRow("blacklisted songs are not waiting")
            << QStringList() << QStringList{a, b, c} << 0 << 0;
        // Ten songs, four of them with images: still only the job waits.
        QTest::newRow("images do not count") << QStringList{c} << QStringList() << 4 << 1;
        QTest::newRow("lines that are no job")
            << QStringList{QStringLiteral("exit"), QStringLiteral("/m/x|y.mp3|12|904")}
            << QStringList() << 0 << 0;
    }
    void theBacklogCountsTheJobsStillWaiting()
    {
        QFETCH(QStringList, buffered);
        QFETCH(QStringList, blacklisted);
        QFETCH(int, images);
        QFETCH(int, waiting);
        TaksPersistenceManager store;
        // Never seen by the generator: these songs do not exist.
        const auto clean = qScopeGuard([&] {
            store.clearAll();
            for (int i = 0; i < images; ++i)
                QFile::remove(image(910 + i));
        });
        for (const QString& task : buffered)
            store.persist(task);
        for (const QString& task : blacklisted)
            store.addToBlacklist(task);
        for (int i = 0; i < images; ++i)
            QVERIFY(TestFiles::write(image(910 + i), "png"));
        QCOMPARE(m_client->left4trackingAnalysis(10), waiting);
    }

    void theBacklogFallsToZeroWhenTheImagesAreDone()
    {
        QVERIFY(m_client->sendJob(TrackingFixture::job(m_long, 300.0, 60)));
        QVERIFY(m_client->sendJob(TrackingFixture::job(m_short, 16.0, 61)));
        QVERIFY2(m_client->left4trackingAnalysis(2) >= 1, "both jobs ended before the count");
        QVERIFY(waitFor([&] { return m_client->left4trackingAnalysis(2) == 0; }, 120000));
        // Nothing is left only once both are drawn.
        QVERIFY(hasImage(60) && hasImage(61));
        QVERIFY(lines(kBuffer).isEmpty());
    }

    void onlyJobsGoToTheBuffer_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("buffered");
        QTest::newRow("PING") << QStringLiteral("PING") << false;
        QTest::newRow("a look-alike of EXIT") << QStringLiteral("exit") << true;
        QTest::newRow("a path with a bar") << QStringLiteral("/m/x|y.mp3|12|920") << true;
    }
    void onlyJobsGoToTheBuffer()
    {
        QFETCH(QString, message);
        QFETCH(bool, buffered);
        QVERIFY(m_client->sendJob(message));
        QCOMPARE(lines(kBuffer).contains(message), buffered);
        // The generator ignores them, so they are not counted as waiting.
        QCOMPARE(m_client->left4trackingAnalysis(1), 0);
        TaksPersistenceManager().remove(message);
    }

    void aGeneratorKilledFromOutsideIsRestartedByTheNextBacklogCheck()
    {
        const qint64 before = generatorPid();
        QVERIFY(killFromOutside());
        const int infoFrom = infoCount();
        const int warnFrom = warnCount();
        QCOMPARE(m_client->left4trackingAnalysis(1), 0);

        QVERIFY(infoSince(infoFrom).contains(statusMessage(kBacklog, 0)));
        QCOMPARE(restartsSince(warnFrom), QStringList{restartMessage(kBacklog)});
        const qint64 after = generatorPid();
        QVERIFY(after > 0 && after != before);
        const QString job = TrackingFixture::job(m_short, 16.0, 70);
        QVERIFY(m_client->sendJob(job));
        QVERIFY(waitFor([&] { return finished(job, 70); }, 60000));
        QVERIFY(ranOnceAndStaysOffTheBlacklist(job));
    }

    // Without its program the generator cannot start: a job is not held up
    // for the acknowledgement time but waits in the buffer for the next start.
    void aJobWaitsInTheBufferWhileTheGeneratorCannotStart()
    {
        QVERIFY(QFile::rename(QStringLiteral("Curvewright"), QStringLiteral("Curvewright.away")));
        QVERIFY(killFromOutside());
        const QString job = TrackingFixture::job(m_short, 16.0, 71);
        QElapsedTimer clock;
        clock.start();
        const bool sent = m_client->sendJob(job);
        const qint64 took = clock.elapsed();
        QVERIFY(QFile::rename(QStringLiteral("Curvewright.away"), QStringLiteral("Curvewright")));
        QVERIFY(!sent);
        QVERIFY2(took < TIRProcessSingleton::kAckTimeoutMs / 2, qPrintable(QString::number(took)));
        QVERIFY(lines(kBuffer).contains(job));
        // The next backlog check starts it again, and it draws the waiting job.
        m_client->left4trackingAnalysis(1);
        QVERIFY(waitFor([&] { return finished(job, 71); }, 60000));
    }

    // The worker asks while the GUI thread either runs its event loop or, at
    // that moment, takes the restart lock itself for a backlog check.
    void aRestartAskedForOnAWorkerRunsOnTheGuiThread_data()
    {
        QTest::addColumn<bool>("guiChecksMeanwhile");
        QTest::addColumn<QString>("restartedBy");
        QTest::newRow("GUI thread idle") << false << kSend;
        QTest::newRow("GUI thread checks the backlog meanwhile") << true << kBacklog;
    }
    void aRestartAskedForOnAWorkerRunsOnTheGuiThread()
    {
        QFETCH(bool, guiChecksMeanwhile);
        QFETCH(QString, restartedBy);
        static int id = 80;
        const QString job = TrackingFixture::job(m_short, 16.0, ++id);
        QVERIFY(killFromOutside());
        const int infoFrom = infoCount();
        const int warnFrom = warnCount();

        bool answered = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { answered = m_client->sendJob(job); }));
        worker->start();
        if (guiChecksMeanwhile) {
            // The worker has seen the generator stopped; the GUI thread, not
            // yet back in its event loop, now wants the lock.
            QVERIFY(waitFor([&] { return infoSince(infoFrom).contains(statusMessage(kSend, 0)); },
                            30000, false));
            // The worker buffers its job only once it is connected.
            QCOMPARE(m_client->left4trackingAnalysis(1), 0);
        }
        QVERIFY(waitFor([&] { return worker->isFinished(); }, 90000));
        QVERIFY(answered);
        QCOMPARE(restartsSince(warnFrom), QStringList{restartMessage(restartedBy)});
        QVERIFY(generatorPid() > 0);
        QVERIFY(waitFor([&] { return finished(job, id); }, 60000));
        QVERIFY(ranOnceAndStaysOffTheBlacklist(job));
        QVERIFY(threadWarnings().isEmpty());
    }

    // A crash while a job waits: the next generator comes without a status
    // check or a send, and blames the job it died on.
    void aGeneratorThatCrashesWhileJobsWaitIsStartedAgain()
    {
        const QString job = TrackingFixture::job(m_long, 300.0, 90);
        QVERIFY(m_client->sendJob(job));
        QVERIFY(
            waitFor([&] { return generatorLog().contains(QStringLiteral("db id:  90")); }, 60000));
        const qint64 before = generatorPid();
        const int warnFrom = warnCount();
        QVERIFY(killFromOutside());
        qint64 after = -1;
        QVERIFY(waitFor([&] { return (after = generatorPid()) > 0 && after != before; }, 10000));
        QCOMPARE(restartsSince(warnFrom), QStringList{restartMessage(kCrash)});
        QVERIFY(waitFor(
            [&] { return lines(kBlacklist).contains(job) && !lines(kBuffer).contains(job); },
            30000));
        QCOMPARE(m_client->left4trackingAnalysis(1), 0);
    }

    // Curvewright writes every log line to its standard error too. Nothing in
    // the application reads it; with a GUI thread that runs no event loop, a
    // pipe would fill up and stop the generator mid-line.
    void chattyOutputCannotBlockTheGenerator()
    {
        const QString hugePath = QStringLiteral("/nowhere/") + QString(200000, QLatin1Char('x'));
        const QString chatty = TrackingFixture::job(hugePath + QStringLiteral(".mp3"), 1.0, 100);
        const QString then = TrackingFixture::job(m_short, 16.0, 101);
        const qint64 logBefore = generatorLog().size();
        QVERIFY(m_client->sendJob(chatty));
        QVERIFY(m_client->sendJob(then));
        QVERIFY2(waitFor([&] { return finished(then, 101); }, 120000, false),
                 "the generator stopped");
        // More than a pipe can be made to hold went out meanwhile.
        QVERIFY(generatorLog().size() - logBefore > 1024 * 1024);
        QVERIFY(lines(kBlacklist).contains(chatty));
    }

    void terminateKillsTheGeneratorAndWaits()
    {
        const QString running = TrackingFixture::job(m_long, 300.0, 200);
        const QString waiting = TrackingFixture::job(m_short, 16.0, 201);
        QVERIFY(m_client->sendJob(running));
        QVERIFY(m_client->sendJob(waiting));
        QVERIFY(
            waitFor([&] { return generatorLog().contains(QStringLiteral("db id:  200")); }, 60000));
        QVERIFY2(!hasImage(200), "the job ended before terminate() came");

        m_client->terminate();
        QVERIFY(curvewrightChildren().isEmpty());
        QCOMPARE(TIRProcessSingleton::getInstance(), nullptr);
        QCOMPARE(infoSince(0).count(kKilling), 1);
        QCOMPARE(lines(kBuffer), (QStringList{running, waiting}));
        QVERIFY(!lines(kBlacklist).contains(running));
        QVERIFY(!hasImage(200));
    }

    void nothingRestartsAfterTerminate()
    {
        const int warnFrom = warnCount();
        m_client->terminate();
        QCOMPARE(infoSince(0).count(kKilling), 1);
        QCOMPARE(m_client->left4trackingAnalysis(2), 2);

        // A late job, from the GUI thread and from a worker, is kept for the next start.
        const QString late = TrackingFixture::job(m_short, 16.0, 202);
        QVERIFY(!m_client->sendJob(late));
        const QString later = TrackingFixture::job(m_short, 16.0, 203);
        bool answered = true;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { answered = m_client->sendJob(later); }));
        worker->start();
        QVERIFY(waitFor([&] { return worker->isFinished(); }, 30000));
        QVERIFY(!answered);

        QVERIFY(restartsSince(warnFrom).isEmpty());
        QVERIFY(curvewrightChildren().isEmpty());
        QVERIFY(lines(kBuffer).contains(late) && lines(kBuffer).contains(later));
        QVERIFY(!lines(kBuffer).contains(QStringLiteral("EXIT")));
    }

    // The next application start: the job that "EXIT" interrupted runs again.
    void anInterruptedJobRunsAgainAtTheNextStart()
    {
        QProcess next;
        next.setStandardOutputFile(QProcess::nullDevice());
        next.setStandardErrorFile(QProcess::nullDevice());
        next.start(QStringLiteral("./Curvewright"), QStringList());
        QVERIFY(next.waitForStarted(30000));
        const bool done = waitFor(
            [&] { return hasImage(200) && hasImage(201) && hasImage(202) && hasImage(203); },
            180000);
        next.kill();
        next.waitForFinished(30000);
        QVERIFY2(done, qPrintable(generatorLog().right(3000)));
        QVERIFY(!lines(kBlacklist).contains(TrackingFixture::job(m_long, 300.0, 200)));
    }
};

QTEST_GUILESS_MAIN(TestTrackingClient)
#include "tst_trackingclient.moc"
