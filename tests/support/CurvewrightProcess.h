#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A real Curvewright in a working directory of the test's, with its socket
// below a temporary folder of the test's (TMPDIR), driven over "tirpipe" the
// way the application drives it.
class CurvewrightProcess
{
public:
    CurvewrightProcess(const QString& binary, const QString& workDir, const QString& tmpDir);
    ~CurvewrightProcess();
    CurvewrightProcess(const CurvewrightProcess&) = delete;
    CurvewrightProcess& operator=(const CurvewrightProcess&) = delete;

    // Starts it without a display and waits until it listens; false when it
    // ended or kept silent instead.
    bool start();
    // SIGKILL, then waits for the end.
    void kill();
    QProcess& process() { return m_process; }

    // The folder the socket lives in, and the socket.
    QString socketDir() const;
    QString socketPath() const;

    // One message over the socket; the bytes answered, "not connected" when
    // nothing accepted the connection.
    QByteArray send(const QByteArray& bytes, int timeoutMs = 30000) const;
    // A job over the socket, then into the task buffer, as the application sends it.
    QByteArray sendJob(const QString& job) const;

    // Every line of its log files so far, oldest file first.
    QString log() const;

private:
    QString m_binary;
    QString m_workDir;
    QString m_tmpDir;
    QProcess m_process;
};
