// TrackingJob::parse on fuzzed text (as UTF-8). A job that parses must format
// and parse back to the same path and id.
#include "TrackingJob.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString desc =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    TrackingJob job;
    if (!TrackingJob::parse(desc, job))
        return 0;
    TrackingJob again;
    if (!TrackingJob::parse(TrackingJob::format(job.path, job.duration, job.id), again) ||
        again.path != job.path || again.id != job.id)
        std::abort();
    return 0;
}
