/*
 * Polls the parent process id on a thread of its own. Once the id differs from the one read at
 * construction, that thread leaves the exit mark and ends the process.
 */
#include "ParentWatch.h"

#include "QsLog.h"
#include "TaksPersistenceManager.h"

#include <chrono>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(250);

} // namespace

ParentWatch::ParentWatch()
{
    const int parent = int(::getppid());
    // Started by init or a session manager directly: there is nobody to outlive.
    if (parent > 1)
        watcher = std::thread([this, parent] { watch(parent); });
}

ParentWatch::~ParentWatch()
{
    stopping = true;
    // The join may wait out one poll interval.
    if (watcher.joinable())
        watcher.join();
}

void ParentWatch::watch(int parent)
{
    while (!stopping) {
        std::this_thread::sleep_for(kPollInterval);
        if (int(::getppid()) == parent)
            continue;
        LOG_WARN() << "[ParentWatch] The application that started the generator is gone: stopping.";
        TaksPersistenceManager().setExitMark();
        // Skips destructors and exit handlers, since the main thread may still be inside a job.
        std::_Exit(0);
    }
}
