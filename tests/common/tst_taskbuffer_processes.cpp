#include "LogCapture.h"
#include "QsLog.h"
#include "TaksPersistenceManager.h"
#include "TaskBufferDir.h"
#include "TaskBufferKit.h"
#include "WorkerJobs.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <climits>
#include <memory>
#include <thread>

using namespace TaskBufferKit;

namespace {

// Long enough for a few thousand rewrites on a loaded machine; only a hang reaches it.
const int kWorkerLimitMs = 280000;

// A worker process of its own: one program's side of the task buffer.
class Worker
{
public:
    explicit Worker(const QStringList& arguments)
    {
        m_process.setProgram(QStringLiteral(TASKBUFFER_WORKER));
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(QDir::currentPath());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Worker()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The next line the worker prints, without its line feed; empty once it has ended.
    QByteArray readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kWorkerLimitMs))
                return QByteArray();
        }
        return m_process.readLine().trimmed();
    }
    void send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten();
    }
    bool finish()
    {
        return m_process.waitForFinished(kWorkerLimitMs) &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

QStringList jobs(const QString& prefix, int from, int to)
{
    QStringList result;
    for (int i = from; i < to; ++i)
        result << workerJob(prefix, i);
    return result;
}

// The buffer's lines, without the line feed that ends each.
QStringList bufferLines()
{
    const QByteArray content = TaskBufferDir::state(kBuffer);
    if (content == TaskBufferDir::absent())
        return {};
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// The buffer's number of lines, or INT_MAX while it reads as missing, empty or torn.
int wholeLineCount()
{
    const QByteArray content = TaskBufferDir::state(kBuffer);
    if (content == TaskBufferDir::absent() || !content.endsWith('\n'))
        return INT_MAX;
    return content.count('\n');
}

// Lines grouped by their series, each group in buffer order.
QMap<QString, QStringList> bySeries(const QStringList& lines)
{
    QMap<QString, QStringList> series;
    for (const QString& line : lines)
        series[workerJobPrefix(line)] << line;
    return series;
}

} // namespace

class TestTaskBufferProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QsLogging::Logger::instance().setLoggingLevel(QsLogging::TraceLevel); }

    void init()
    {
        m_dir = std::make_unique<TaskBufferDir>();
        QVERIFY(m_dir->isValid());
        // As after a first rejection; a missing one is logged at every read.
        QVERIFY(TaskBufferDir::setState(kBlacklist, ""));
    }

    void cleanup() { m_dir.reset(); }

    // The acceptance test: two programs working the buffer at once lose no task.
    void twoProgramsAtOnceLoseNoTask_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<int>("buffered");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("expected");

        const QString n1500 = QStringLiteral("1500");
        QTest::newRow("application appends while the generator removes")
            << QStringLiteral("old") << 1500
            << QStringList{QStringLiteral("append"), QStringLiteral("new"), n1500}
            << QStringList{QStringLiteral("remove"), QStringLiteral("old"), n1500}
            << jobs(QStringLiteral("new"), 0, 1500);
        QTest::newRow("both append")
            << QStringLiteral("old") << 0
            << QStringList{QStringLiteral("append"), QStringLiteral("a"), n1500}
            << QStringList{QStringLiteral("append"), QStringLiteral("b"), n1500}
            << jobs(QStringLiteral("a"), 0, 1500) + jobs(QStringLiteral("b"), 0, 1500);
        QTest::newRow("both append and remove around kept jobs")
            << QStringLiteral("kept") << 200
            << QStringList{QStringLiteral("cycle"), QStringLiteral("a"), QStringLiteral("750")}
            << QStringList{QStringLiteral("cycle"), QStringLiteral("b"), QStringLiteral("750")}
            << jobs(QStringLiteral("kept"), 0, 200);
    }
    void twoProgramsAtOnceLoseNoTask()
    {
        QFETCH(QString, series);
        QFETCH(int, buffered);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, expected);
        if (buffered > 0)
            QVERIFY(TaskBufferDir::setState(kBuffer, utf8Lines(jobs(series, 0, buffered))));

        Worker one(first);
        Worker two(second);
        QCOMPARE(one.readLine(), QByteArray("ready"));
        QCOMPARE(two.readLine(), QByteArray("ready"));
        one.send("go");
        two.send("go");
        const QList<QByteArray> spanOne = one.readLine().split(' ');
        const QList<QByteArray> spanTwo = two.readLine().split(' ');
        QVERIFY(one.finish());
        QVERIFY(two.finish());

        QCOMPARE(spanOne.size(), 3);
        QCOMPARE(spanTwo.size(), 3);
        // Otherwise the two did not work at the same time and nothing was tested.
        QVERIFY(spanOne.at(1).toLongLong() < spanTwo.at(2).toLongLong());
        QVERIFY(spanTwo.at(1).toLongLong() < spanOne.at(2).toLongLong());

        const QStringList lines = bufferLines();
        QCOMPARE(lines.size(), expected.size());
        QCOMPARE(bySeries(lines), bySeries(expected));
        QCOMPARE(TaskBufferDir::state(kBuffer).size(), utf8Lines(expected).size());
    }

    // Killed in the middle of its removals, the generator leaves whole lines:
    // the jobs it had not removed yet, and nothing else.
    void killDuringRewritesKeepsTheBuffer_data()
    {
        QTest::addColumn<int>("removals");
        QTest::newRow("after the first removal") << 1;
        QTest::newRow("after 5 removals") << 5;
        QTest::newRow("after 25 removals") << 25;
    }
    void killDuringRewritesKeepsTheBuffer()
    {
        QFETCH(int, removals);
        const int total = 600;
        QVERIFY(TaskBufferDir::setState(kBuffer, utf8Lines(jobs(QStringLiteral("old"), 0, total))));

        Worker generator({QStringLiteral("remove"), QStringLiteral("old"), QString::number(total)});
        QCOMPARE(generator.readLine(), QByteArray("ready"));
        generator.send("go");
        // Only a whole, present buffer counts: a read that catches the file
        // missing or empty for a moment (some file systems show a rename that
        // way) would otherwise stop the generator too early.
        int seen = INT_MAX;
        while (generator.running() && (seen = wholeLineCount()) > total - removals)
            QThread::msleep(1);
        generator.kill();

        const QByteArray content = TaskBufferDir::state(kBuffer);
        const QStringList lines = bufferLines();
        QVERIFY2(content == TaskBufferDir::absent() || content.endsWith('\n'), "a torn line");
        QCOMPARE(lines, jobs(QStringLiteral("old"), total - lines.size(), total));
        QVERIFY2(seen <= total - removals, qPrintable(QString::number(seen)));
        // The kill never brings back a job that was already removed.
        QVERIFY2(lines.size() <= seen, qPrintable(QStringLiteral("%1 lines after the kill, %2 before")
                                                      .arg(lines.size()).arg(seen)));
    }

    // A program that dies holding the lock does not block the other: the lock
    // goes with its holder. One that lives on is waited for.
    void lockHolderIsWaitedForUntilItEnds_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("holder finishes its work") << false << QByteArray("holder\nwaiter\n");
        QTest::newRow("holder killed") << true << QByteArray("waiter\n");
    }
    void lockHolderIsWaitedForUntilItEnds()
    {
        QFETCH(bool, killed);
        QFETCH(QByteArray, expected);
        LogCapture log;
        Worker holder({QStringLiteral("hold")});
        QCOMPARE(holder.readLine(), QByteArray("locked"));

        std::thread waiter([] { TaksPersistenceManager().persist(QStringLiteral("waiter")); });
        // persist logs before it waits for the lock.
        const QString waiting = persisted(QStringLiteral("waiter"));
        for (int i = 0; i < 100000 && !log.messages(QStringLiteral("INFO")).contains(waiting); ++i)
            QThread::msleep(1);
        bool finished = true;
        if (killed) {
            holder.kill();
        } else {
            holder.send("release");
            finished = holder.finish();
        }
        waiter.join();
        QVERIFY(finished);
        QCOMPARE(TaskBufferDir::state(kBuffer), expected);
    }

private:
    std::unique_ptr<TaskBufferDir> m_dir;
};

QTEST_GUILESS_MAIN(TestTaskBufferProcesses)
#include "tst_taskbuffer_processes.moc"
