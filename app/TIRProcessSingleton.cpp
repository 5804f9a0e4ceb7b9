#include "TIRProcessSingleton.h"

#include "QsLog.h"
#include "TirpipeConnection.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

const TIRProcessSingleton::RuleMessages TIRProcessSingleton::kBacklogRule = {
    "[TIRProcessSingleton::left4trackingAnalysis] TIR process status: ",
    "[TIRProcessSingleton::left4trackingAnalysis] Restarted the TIR process."};
const TIRProcessSingleton::RuleMessages TIRProcessSingleton::kSendRule = {
    "[TIRProcessSingleton::sendJobAndWaitForAck] TIR process status: ",
    "[TIRProcessSingleton::sendJobAndWaitForAck] Restarted the TIR process."};

const TIRProcessSingleton::RuleMessages TIRProcessSingleton::kCrashRule = {
    "[TIRProcessSingleton::generatorEnded] TIR process status: ",
    "[TIRProcessSingleton::generatorEnded] Restarted the TIR process."};

std::atomic<bool> TIRProcessSingleton::terminated{false};

namespace {

bool isControlMessage(const QString& message)
{
    return message == QLatin1String("EXIT") || message == QLatin1String("PING");
}

// What the generator runs: three fields (a path holding "|" makes more, and
// such a line would wait in the buffer forever).
bool isJob(const QString& task)
{
    return task.split(QLatin1Char('|')).size() == 3;
}

} // namespace

TIRProcessSingleton* TIRProcessSingleton::getInstance()
{
    // Never deleted: other threads may still hold the pointer after terminate().
    static TIRProcessSingleton* const instance = new TIRProcessSingleton;
    return terminated ? nullptr : instance;
}

TIRProcessSingleton::TIRProcessSingleton() : process(new QProcess)
{
    // Nothing reads the generator's output; a full pipe would stop it at its
    // next log line. Its own log file keeps everything.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::stateChanged, this,
            [this](QProcess::ProcessState state) { knownState = state; });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &TIRProcessSingleton::generatorEnded);
    startProcess();
    LOG_INFO() << "[TIRProcessSingleton::TIRProcessSingleton] A helper is born!";
}

TIRProcessSingleton::~TIRProcessSingleton()
{
    terminate();
}

bool TIRProcessSingleton::startProcess()
{
    process->start(QStringLiteral("./Curvewright"), QStringList(), QIODevice::ReadWrite);
    if (process->waitForStarted(kStartTimeoutMs))
        return true;
    LOG_ERROR() << "[TIRProcessSingleton::startProcess] Could not start ./Curvewright:"
                << process->errorString();
    return false;
}

// QProcess learns of a death through the event loop; asking it also covers a
// death the owner thread has not handled yet.
QProcess::ProcessState TIRProcessSingleton::processState()
{
    if (process->state() != QProcess::NotRunning)
        process->waitForFinished(0);
    return process->state();
}

void TIRProcessSingleton::applyRestartRule(const RuleMessages& messages)
{
    if (QThread::currentThread() == thread())
        restartOnOwnerThread(messages);
    else
        restartFromOtherThread(messages);
}

void TIRProcessSingleton::restartOnOwnerThread(const RuleMessages& messages)
{
    QMutexLocker lock(&restartLock);
    if (terminated)
        return;
    LOG_INFO() << messages.status << int(processState());
    restartIfStopped(messages);
}

// A QProcess may only be used on its own thread: the restart is handed to the
// owner thread and waited for. The wait releases the lock, so an owner thread
// that wants the lock meanwhile gets it; it ends early on terminate(), and
// after kStartTimeoutMs when the owner thread is busy, so a shutdown that
// waits for this thread cannot hang on it.
void TIRProcessSingleton::restartFromOtherThread(const RuleMessages& messages)
{
    QMutexLocker lock(&restartLock);
    if (terminated)
        return;
    const int state = knownState;
    LOG_INFO() << messages.status << state;
    if (state != QProcess::NotRunning)
        return;
    const auto served = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        this, [this, messages, served] { serveRestart(messages, served); }, Qt::QueuedConnection);
    // In slices, so a thread asked to stop (the worker at shutdown, while the
    // GUI thread waits for it) gives up; its job stays in the task buffer.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!*served && !terminated && !QThread::currentThread()->isInterruptionRequested() &&
           !deadline.hasExpired())
        restartServed.wait(&restartLock, QDeadlineTimer(qMin<qint64>(100, deadline.remainingTime())));
}

void TIRProcessSingleton::serveRestart(const RuleMessages& messages,
                                       const std::shared_ptr<bool>& served)
{
    QMutexLocker lock(&restartLock);
    if (!terminated)
        restartIfStopped(messages);
    *served = true;
    restartServed.wakeAll();
}

// Owner thread, under the lock.
void TIRProcessSingleton::restartIfStopped(const RuleMessages& messages)
{
    if (processState() != QProcess::NotRunning)
        return;
    if (startProcess())
        LOG_WARN() << messages.restarted;
}

// Owner thread. A normal end is the generator's own choice (another one
// serves, or we told it to stop); a crash during a job is blamed on that job
// at the next start, so the jobs behind it need not wait for a status check.
void TIRProcessSingleton::generatorEnded(int exitCode, QProcess::ExitStatus status)
{
    Q_UNUSED(exitCode)
    if (terminated || status != QProcess::CrashExit)
        return;
    QTimer::singleShot(kRestartPauseMs, this, &TIRProcessSingleton::restartAfterCrash);
}

void TIRProcessSingleton::restartAfterCrash()
{
    if (terminated)
        return;
    const QStringList waiting = taskStore.getAll(false);
    if (waiting.isEmpty() && deliveries == 0)
        return;
    fruitlessCrashes = waiting == waitingAtCrash ? fruitlessCrashes + 1 : 0;
    waitingAtCrash = waiting;
    if (fruitlessCrashes >= kFruitlessRestarts) {
        LOG_WARN() << "[TIRProcessSingleton::generatorEnded] The TIR process keeps ending before "
                      "it gets to its jobs; the status checks will start it again.";
        return;
    }
    applyRestartRule(kCrashRule);
}

int TIRProcessSingleton::left4trackingAnalysis(int nSongs)
{
    Q_UNUSED(nSongs)
    applyRestartRule(kBacklogRule);
    int waiting = 0;
    for (const QString& task : taskStore.getAll(false))
        waiting += isJob(task) ? 1 : 0;
    return waiting;
}

bool TIRProcessSingleton::sendJobAndWaitForAck(QString message)
{
    applyRestartRule(kSendRule);
    // A generator that could not be started (its program missing, say) would
    // have every song wait out the whole acknowledgement time for nothing.
    if (!terminated && knownState != QProcess::NotRunning)
        return deliver(message);
    // Nothing listens; the generator's next start runs it from the buffer.
    if (!isControlMessage(message))
        taskStore.persist(message);
    if (!terminated)
        LOG_WARN() << "[TIRProcessSingleton::sendJobAndWaitForAck] The generator is not running;"
                   << message << "waits in the task buffer.";
    return false;
}

bool TIRProcessSingleton::deliver(const QString& message)
{
    ++deliveries;
    const auto delivered = qScopeGuard([this] { --deliveries; });
    const QDeadlineTimer deadline(kAckTimeoutMs);
    TirpipeConnection connection;
    const bool connected = connection.open(deadline);
    // Buffered before it is written, so the generator cannot finish and remove
    // the job before it is there; after connecting, so a generator that is
    // still starting does not also take it from the buffer as a leftover.
    if (!isControlMessage(message))
        taskStore.persist(message);
    const bool answered = connected && connection.exchange(message, deadline);
    if (!answered)
        LOG_WARN() << "[TIRProcessSingleton::sendJobAndWaitForAck] No acknowledgement for"
                   << message;
    return answered;
}

bool TIRProcessSingleton::sendJob(QString job)
{
    return sendJobAndWaitForAck(job);
}

void TIRProcessSingleton::terminate()
{
    QMutexLocker lock(&restartLock);
    if (terminated)
        return;
    // From here on no restart begins and getInstance() is null.
    terminated = true;
    restartServed.wakeAll();
    lock.unlock();

    LOG_INFO() << "[TIRProcessSingleton::terminate] Killing the helper";
    // A stopped generator is not started just to be told: its start would
    // take the first buffered job for one that crashed it.
    if (processState() == QProcess::Running)
        deliver(QStringLiteral("EXIT"));

    lock.relock();
    process->kill();
    process->waitForFinished(kStartTimeoutMs);
    delete process;
    process = nullptr;
}

void TIRProcessSingleton::doPing()
{
    bool answered = false;
    for (int attempt = 0; attempt < kPingTries && !answered; ++attempt) {
        const QDeadlineTimer deadline(kPingTimeoutMs);
        TirpipeConnection connection;
        answered =
            connection.open(deadline) && connection.exchange(QStringLiteral("PING"), deadline);
    }
    ready = answered;
    if (!answered)
        qDebug() << "[TIRProcessSingleton] TIR process didn't sent the ready mark.";
}
