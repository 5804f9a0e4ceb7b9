// TrackingSummary::parse on fuzzed bytes. A summary that parses must format
// to text that parses to the same summary.
#include "TrackingSummary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    TrackingSummary summary;
    if (!TrackingSummary::parse(text, summary))
        return 0;
    TrackingSummary again;
    if (!TrackingSummary::parse(summary.format(), again) || again.format() != summary.format() ||
        again.stretches.size() != summary.stretches.size() || again.windows != summary.windows)
        std::abort();
    return 0;
}
