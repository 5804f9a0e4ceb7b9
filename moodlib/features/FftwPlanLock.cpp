/*
 * Holds the one mutex that every lock object shares, created on first use.
 */
#include "features/FftwPlanLock.h"

namespace Sentio {

std::mutex& FftwPlanLock::mutex()
{
    static std::mutex planner;
    return planner;
}

} // namespace Sentio
