#pragma once

#include "TaksPersistenceManager.h"

#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// The application's one link to Curvewright, the tracking image generator. It
// starts "./Curvewright" in the working directory, starts it again whenever a
// status check finds it not running (and a moment after a crash while jobs
// wait, so the images go on), sends it messages over "tirpipe", keeps
// every job in the task buffer until the generator has finished it, counts the
// jobs still waiting, and stops the generator when the application closes.
//
// The first getInstance() must come from the GUI thread: that thread owns the
// process, and only it starts or kills it. Sends may come from any thread.
class TIRProcessSingleton : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStartTimeoutMs = 30000;
    static constexpr int kAckTimeoutMs = 30000;
    static constexpr int kPingTimeoutMs = 60000;
    static constexpr int kPingTries = 4;
    // Pause between a crash and the restart it brings.
    static constexpr int kRestartPauseMs = 500;
    // Restarts after crashes that left the waiting jobs as they were: a
    // generator that dies before it gets to them is then left to the status
    // checks, instead of being started again and again.
    static constexpr int kFruitlessRestarts = 5;

    // The instance, created on the first call; null once terminated.
    static TIRProcessSingleton* getInstance();

    // The jobs still waiting for their image: the task buffer's jobs that are
    // not blacklisted (nSongs, the library's size, does not enter into it).
    // Restarts the generator when it is found not running.
    int left4trackingAnalysis(int nSongs);
    // Sends one message and waits up to 30 s for its acknowledgement; every
    // message but "PING" and "EXIT" also goes to the task buffer, answered or
    // not. Restarts the generator first when it is not running. True when
    // acknowledged; after terminate() a job is only buffered, and false.
    bool sendJobAndWaitForAck(QString message);
    // A job string (path|duration|id) or a control message.
    bool sendJob(QString job);
    // GUI thread: sends "EXIT" (so the running job is kept to run again), kills
    // the generator and waits for it to end. Final: nothing restarts it later.
    void terminate();
    // The outcome of the last doPing().
    bool isReady() const { return ready; }

    ~TIRProcessSingleton() override;

private slots:
    // Whether the generator answers "PING": four tries of up to 60 s.
    void doPing();
    void generatorEnded(int exitCode, QProcess::ExitStatus status);
    void restartAfterCrash();

private:
    struct RuleMessages
    {
        const char* status;
        const char* restarted;
    };
    static const RuleMessages kBacklogRule;
    static const RuleMessages kSendRule;
    static const RuleMessages kCrashRule;

    TIRProcessSingleton();

    bool startProcess();
    QProcess::ProcessState processState();
    void applyRestartRule(const RuleMessages& messages);
    void restartOnOwnerThread(const RuleMessages& messages);
    void restartFromOtherThread(const RuleMessages& messages);
    void serveRestart(const RuleMessages& messages, const std::shared_ptr<bool>& served);
    void restartIfStopped(const RuleMessages& messages);
    bool deliver(const QString& message);

    QProcess* process = nullptr;
    std::atomic<bool> ready{false};
    TaksPersistenceManager taskStore;

    // Serialises the restart rule and terminate().
    QMutex restartLock;
    // Wakes threads that wait for the owner thread to serve their restart.
    QWaitCondition restartServed;
    // The process state as the owner thread last saw it, for other threads.
    std::atomic<int> knownState{QProcess::NotRunning};
    // Messages on their way (from any thread), not yet in the buffer.
    std::atomic<int> deliveries{0};
    // Owner thread: the jobs waiting at the last crash, and how many crashes
    // in a row found them unchanged.
    QStringList waitingAtCrash;
    int fruitlessCrashes = 0;
    static std::atomic<bool> terminated;
};
