#pragma once

#include <mutex>

namespace Sentio {

// FFTW's planner keeps global state and is not thread-safe; only executing a
// finished plan is. Every plan of the library is created and destroyed while
// holding this lock, so two analyses on different threads cannot corrupt it.
class FftwPlanLock
{
public:
    FftwPlanLock() : m_lock(mutex()) {}

private:
    static std::mutex& mutex();
    std::lock_guard<std::mutex> m_lock;
};

} // namespace Sentio
