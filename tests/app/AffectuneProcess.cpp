/*
 * Runs Affectune as a child process in a prepared folder and afterwards reads its exit, helper
 * processes and logs. start() launches the link that prepare() makes, so prepare() comes first,
 * and setEnvironment() affects only a later start(). close() and the destructor fall back on
 * kill().
 */
#include "AffectuneProcess.h"

#include "TestFiles.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <signal.h>

AffectuneProcess::AffectuneProcess(const QString& workDir, const QString& homeDir)
    : m_work(workDir), m_home(homeDir)
{
}

AffectuneProcess::~AffectuneProcess()
{
    kill();
}

bool AffectuneProcess::prepare(const QStringList& musicFolders) const
{
    if (!QDir().mkpath(m_home + QStringLiteral("/tmp")) ||
        !TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work) ||
        !QFile::link(QStringLiteral(AFFECTUNE_BINARY), m_work + QStringLiteral("/Affectune")) ||
        !QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), m_work + QStringLiteral("/Curvewright")))
        return false;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Application Definitions"));
    settings.setValue(QStringLiteral("musicFolders"), musicFolders);
    settings.endGroup();
    // Writes the file now, so that status() reports a failed write and the program finds the
    // settings when it starts.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString AffectuneProcess::settingsFile() const
{
    // The part up to /config must stay equal to the XDG_CONFIG_HOME set in start().
    return m_home + QStringLiteral("/config/Orvalen/AffectuneSA.conf");
}

bool AffectuneProcess::start()
{
    m_process.setWorkingDirectory(m_work);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
    env.insert(QStringLiteral("TMPDIR"), m_home + QStringLiteral("/tmp"));
    // Applied last and in order, so a test's value overrides those above and the latest entry for
    // a name wins. An empty but non-null value sets the variable to nothing instead of removing
    // it.
    for (const auto& [name, value] : m_environment) {
        if (value.isNull())
            env.remove(name);
        else
            env.insert(name, value);
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(m_work + QStringLiteral("/Affectune"), QStringList());
    return m_process.waitForStarted();
}

void AffectuneProcess::setEnvironment(const QString& name, const QString& value)
{
    m_environment.emplace_back(name, value);
}

bool AffectuneProcess::waitForEnd(int ms)
{
    // A timeout leaves the program running, unlike in close().
    if (!waitFor([this] { return m_process.state() == QProcess::NotRunning; }, ms))
        return false;
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool AffectuneProcess::close(int ms)
{
    // An end not yet noticed: its pid may already belong to another process.
    if (!isRunning() || m_process.waitForFinished(0))
        return false;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    const bool ended = m_process.waitForFinished(ms);
    if (!ended)
        kill();
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void AffectuneProcess::kill(int signal)
{
    if (!isRunning() || m_process.waitForFinished(0))
        return;
    ::kill(pid_t(m_process.processId()), signal);
    // Other signals can be caught or ignored, so after ten seconds SIGKILL follows; the signal
    // test stops the recursion there.
    if (!m_process.waitForFinished(10000) && signal != SIGKILL)
        kill();
}

QList<qint64> AffectuneProcess::generators() const
{
    QList<qint64> found;
    // The cwd entry in /proc resolves to a path without symbolic links, so this side must be
    // canonical too.
    const QString here = QFileInfo(m_work).canonicalFilePath();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries that are not processes have no comm file, and a process that has just ended
        // cannot be opened; both are skipped.
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "Curvewright")
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() == here)
            found << pid.toLongLong();
    }
    return found;
}

QStringList AffectuneProcess::logLines() const
{
    // Sorted by file name within each folder, so the lines are not in order of time across files.
    QStringList lines;
    for (const QString& rel :
         {QStringLiteral("resources/logs"), QStringLiteral("resources/logs/tracking")}) {
        const QDir dir(m_work + QLatin1Char('/') + rel);
        for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            lines += TestFiles::lines(dir.filePath(f));
    }
    return lines;
}
