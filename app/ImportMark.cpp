#include "ImportMark.h"

#include "DiskIOBot.h"
#include "QsLog.h"
#include "TaskFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

const char* const ImportMark::kPath = "resources/import.pending";
const char* const ImportMark::kSongPath = "resources/import.song";
const char* const ImportMark::kSuspectsPath = "resources/import.suspects";
const char* const ImportMark::kCrashedPath = "resources/import.crashed";

namespace {

TaskFile markFile(const char* path = ImportMark::kPath)
{
    return TaskFile(QLatin1String(path));
}

void store(const QStringList& lines, const char* path = ImportMark::kPath)
{
    if (markFile(path).rewrite(lines) != TaskFile::Result::Done)
        LOG_ERROR() << "[ImportMark] Could not write the file " << QLatin1String(path);
}

QStringList linesOf(const char* path)
{
    QStringList lines;
    markFile(path).readLines(&lines);
    lines.removeAll(QString());
    return lines;
}

void removeFile(const char* path)
{
    if (markFile(path).exists() && !markFile(path).remove())
        LOG_ERROR() << "[ImportMark] Could not remove the file " << QLatin1String(path);
}

// False, logged, for a file that exists and cannot be read: rewriting it
// would lose the folders it holds.
bool readFolders(QStringList* folders)
{
    if (!markFile().readLines(folders) && markFile().exists()) {
        LOG_ERROR() << "[ImportMark] Could not read the file " << QLatin1String(ImportMark::kPath);
        return false;
    }
    folders->removeAll(QString());
    return true;
}

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousActions[sizeof kFatalSignals / sizeof kFatalSignals[0]];
// Absolute, and made before any crash: a handler may only use what is ready.
char crashedPath[4096];

void markCrash(int signal, siginfo_t* info, void*)
{
    const int fd = ::open(crashedPath, O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    // The handler there was before (the default, or a sanitizer's) ends it.
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        if (kFatalSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    // A fault happens again on return, with its own address for that
    // handler; a signal sent (an abort, a kill) is sent again.
    if (info && info->si_code > 0 && signal != SIGABRT)
        return;
    ::raise(signal);
}

} // namespace

void ImportMark::watchForCrashes()
{
    const QByteArray path =
        QFile::encodeName(QDir::current().absoluteFilePath(QLatin1String(kCrashedPath)));
    if (path.size() >= int(sizeof crashedPath)) {
        LOG_WARN() << "[ImportMark::watchForCrashes] The working folder's path is too long to "
                      "mark crashes.";
        return;
    }
    std::memcpy(crashedPath, path.constData(), std::size_t(path.size()) + 1);
    struct sigaction action = {};
    action.sa_sigaction = markCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
        // Watched already: what was there before is kept, or a fault would
        // come back to this handler for ever.
        struct sigaction current = {};
        ::sigaction(kFatalSignals[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == markCrash)
            continue;
        ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
        // Ignored on purpose by whoever started us: left so.
        if (previousActions[i].sa_handler == SIG_IGN)
            ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
    }
}

void ImportMark::watchThisThread()
{
    // One set up already (a sanitizer's, which it frees itself at the
    // thread's end, or a test framework's) serves as well.
    stack_t current = {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    // Never freed: a signal may come while the thread is being torn down.
    const std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
    stack_t stack = {};
    stack.ss_sp = new char[size];
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0)
        LOG_WARN() << "[ImportMark::watchThisThread] No stack of its own for the crash handler.";
}

void ImportMark::add(const QString& folder)
{
    QStringList all;
    if (!readFolders(&all) || all.contains(folder))
        return;
    store(all << folder);
}

void ImportMark::remove(const QString& folder)
{
    QStringList all;
    if (!readFolders(&all))
        return;
    const auto below = [&](const QString& f) { return DiskIOBot::isUnderFolder(f, folder); };
    if (std::none_of(all.begin(), all.end(), below))
        return;
    all.erase(std::remove_if(all.begin(), all.end(), below), all.end());
    store(all);
}

void ImportMark::keepOnly(const QStringList& folders)
{
    store(folders);
}

void ImportMark::clear()
{
    removeFile(kPath);
    removeFile(kSongPath);
    removeFile(kSuspectsPath);
    removeFile(kCrashedPath);
}

QStringList ImportMark::folders() const
{
    return linesOf(kPath);
}

void ImportMark::setSongInHand(const QString& fileName)
{
    // Once per song: no flush to disk, which only a crash of the system
    // itself would need.
    removeFile(kSongPath);
    if (!fileName.isEmpty() && markFile(kSongPath).append(fileName) != TaskFile::Result::Done)
        LOG_ERROR() << "[ImportMark] Could not write the file " << QLatin1String(kSongPath);
}

QStringList ImportMark::noteEndedRun()
{
    QStringList suspects = linesOf(kSuspectsPath);
    const QStringList inHand = linesOf(kSongPath);
    if (!inHand.isEmpty() && markFile(kCrashedPath).exists()) {
        suspects << inHand.first();
        store(suspects, kSuspectsPath);
    }
    removeFile(kSongPath);
    removeFile(kCrashedPath);
    QStringList twice;
    for (const QString& song : qAsConst(suspects))
        if (suspects.count(song) > 1 && !twice.contains(song))
            twice << song;
    return twice;
}
