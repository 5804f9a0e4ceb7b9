#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The real Affectune, headless, in a working directory prepared the way the
// run command prepares it, with its settings and its socket below a home
// folder of the test's, so tests never meet each other's programs.
class AffectuneProcess
{
public:
    AffectuneProcess(const QString& workDir, const QString& homeDir);
    ~AffectuneProcess();
    AffectuneProcess(const AffectuneProcess&) = delete;
    AffectuneProcess& operator=(const AffectuneProcess&) = delete;

    // The shipped tree, links to both programs, and settings that name the folders.
    bool prepare(const QStringList& musicFolders) const;
    QString settingsFile() const;

    // Changes or (with a null value) removes a variable of the program's
    // environment at its next start.
    void setEnvironment(const QString& name, const QString& value);
    bool start();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // Waits for an end the program came to by itself; true when it ended
    // within `ms` with exit code 0. The events of this thread are handled
    // meanwhile.
    bool waitForEnd(int ms);
    // SIGTERM, as the end of a session sends it. True when the program ended
    // by itself within `ms`, with exit code 0; otherwise it is killed.
    bool close(int ms = 60000);
    // SIGKILL (or a fatal signal such as a fault's), then waits for the end.
    void kill(int signal = 9);

    // Curvewright processes whose working directory is this one, whoever started them.
    QList<qint64> generators() const;
    // Every line of both programs' logs.
    QStringList logLines() const;

private:
    QString m_work;
    QString m_home;
    QProcess m_process;
    std::vector<std::pair<QString, QString>> m_environment;
};
