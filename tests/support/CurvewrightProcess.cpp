/*
 * Runs the program as a child process and talks to it through a local socket. start() points
 * TMPDIR at the test's folder, and socketPath() builds the matching path from that folder and the
 * user id, so the two must agree. Messages can be sent once start() has returned true. The
 * destructor kills the child, so none outlives its test.
 */
#include "CurvewrightProcess.h"

#include "TaksPersistenceManager.h"
#include "TestFiles.h"
#include "TirpipeMessage.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace {

// Spins the event loop until `done` holds or `ms` pass.
} // namespace

CurvewrightProcess::CurvewrightProcess(const QString& binary, const QString& workDir,
                                       const QString& tmpDir)
    : m_binary(binary), m_workDir(workDir), m_tmpDir(tmpDir)
{
}

CurvewrightProcess::~CurvewrightProcess()
{
    kill();
}

bool CurvewrightProcess::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmpDir);
    // It must find its way without a display by itself.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_workDir);
    // Merged, so that readAll() below sees the ready message whichever stream it is printed to.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(m_binary, QStringList());
    if (!m_process.waitForStarted(10000))
        return false;
    // Output arrives in pieces and readAll() consumes it, so the text is gathered across polls. A
    // child that has ended stops the wait early instead of using up the 20 seconds.
    QByteArray said;
    const auto spoke = [&] {
        said += m_process.readAll();
        return said.contains("Thread ready") || m_process.state() != QProcess::Running;
    };
    return waitFor(spoke, 20000) && said.contains("Thread ready true");
}

void CurvewrightProcess::kill()
{
    // An end not yet noticed: its pid may already belong to another process.
    if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0))
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(10000);
}

QString CurvewrightProcess::socketDir() const
{
    return m_tmpDir + QStringLiteral("/affectune-%1").arg(::getuid());
}

QString CurvewrightProcess::socketPath() const
{
    return socketDir() + QStringLiteral("/tirpipe");
}

// Opens a new connection for each message. Waiting ends at two answered bytes, at a disconnect or
// at the timeout, so a short or empty answer means one of the last two.
QByteArray CurvewrightProcess::send(const QByteArray& bytes, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    const auto answered = [&] {
        socket.waitForReadyRead(20);
        answer += socket.readAll();
        return answer.size() >= 2 || socket.state() != QLocalSocket::ConnectedState;
    };
    waitFor(answered, timeoutMs);
    return answer + socket.readAll();
}

QByteArray CurvewrightProcess::sendJob(const QString& job) const
{
    const QByteArray ack = send(TirpipeMessage::encode(job));
    // The job is persisted whatever the answer was, even "not connected"; callers have to check
    // the returned bytes.
    TaksPersistenceManager().persist(job);
    return ack;
}

QString CurvewrightProcess::log() const
{
    QString all;
    const QDir dir(m_workDir + QStringLiteral("/resources/logs/tracking"));
    // Sorted by name, so the order in time rests on file names that sort by date.
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        all += QString::fromUtf8(TestFiles::read(dir.filePath(name)));
    return all;
}
