#pragma once

#include <atomic>
#include <thread>

// Ends the generator when the application that started it is gone (killed or
// crashed without sending "EXIT"), so no orphan keeps the socket and the task
// buffer. It leaves the exit mark first, as "EXIT" does: the job it cut short
// runs again at the next start instead of being taken for the one that crashed.
class ParentWatch
{
public:
    ParentWatch();
    ~ParentWatch();
    ParentWatch(const ParentWatch&) = delete;
    ParentWatch& operator=(const ParentWatch&) = delete;

private:
    void watch(int parent);

    std::atomic<bool> stopping{false};
    std::thread watcher;
};
