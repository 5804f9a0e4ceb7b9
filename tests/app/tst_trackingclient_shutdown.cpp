#include "LogCapture.h"
#include "TIRProcessSingleton.h"
#include "TestFiles.h"
#include "TrackingFixture.h"
#include "TrackingMusic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <signal.h>

using namespace TrackingFixture;
using namespace TrackingMusic;

// The application's close: the GUI thread terminates the client and then
// waits for the worker thread, without running its event loop again. A
// worker that is waiting for the GUI thread to restart the generator at that
// moment must not hold the close up. Terminating is final, so this runs in a
// process of its own.
class TestTrackingClientShutdown : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_socketDir;
    LogCapture m_log;

    bool workerSawTheGeneratorStopped() const
    {
        return m_log.messages(QStringLiteral("INFO"))
            .contains(QStringLiteral(
                "[TIRProcessSingleton::sendJobAndWaitForAck] TIR process status:  0 "));
    }

    QStringList restarts() const
    {
        return m_log.messages(QStringLiteral("WARN"))
            .filter(QStringLiteral("Restarted the TIR process."));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_socketDir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_socketDir.path()));
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(QDir().mkpath(QStringLiteral("resources/logs")));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));
    }

    void aCloseDoesNotWaitForAPendingRestart()
    {
        TIRProcessSingleton* client = TIRProcessSingleton::getInstance();
        QVERIFY(client);
        const QList<qint64> children = curvewrightChildren();
        QCOMPARE(children.size(), 1);
        QCOMPARE(::kill(pid_t(children.first()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(isGone(children.first()), 30000);

        const QString job = QStringLiteral("/m/a song.mp3|200|5");
        bool answered = true;
        std::unique_ptr<QThread> worker(QThread::create([&] { answered = client->sendJob(job); }));
        worker->start();
        // From here on the GUI thread runs no event loop, as in a close.
        QElapsedTimer clock;
        clock.start();
        while (!workerSawTheGeneratorStopped() && clock.elapsed() < 30000)
            QThread::msleep(10);
        QVERIFY(workerSawTheGeneratorStopped());
        client->terminate();
        // Well below the worker's own give-up time: terminate() itself frees it.
        QVERIFY(worker->wait(QDeadlineTimer(TIRProcessSingleton::kStartTimeoutMs / 2)));

        QVERIFY(!answered);
        QVERIFY(TestFiles::lines(QStringLiteral("resources/tirbuffer.txt")).contains(job));
        // The request still queued for the GUI thread starts nothing.
        QCoreApplication::sendPostedEvents();
        QVERIFY(restarts().isEmpty());
        QVERIFY(curvewrightChildren().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTrackingClientShutdown)
#include "tst_trackingclient_shutdown.moc"
