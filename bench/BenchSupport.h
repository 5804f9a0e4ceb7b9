#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// What the benches share: a clock, best-of-N timing, peak memory and the
// plain decode every figure is measured against.
namespace BenchSupport {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// The fastest of `repeats` runs, in seconds (a run returns its own time).
template <typename F> double best(int repeats, F run)
{
    double result = 1e300;
    for (int i = 0; i < repeats; ++i)
        result = std::min(result, run());
    return result;
}

// This process's peak resident memory so far.
long peakKiB();
// The resident memory of a process now (0 when it is gone), and the
// processes of this one's children whose command name is `name`.
long residentKiB(long pid);
std::vector<long> childrenNamed(const std::string& name);

// What any MP3 player must do at least: decode every frame in libmpg123's
// default format. Seconds taken, or -1 when the file cannot be decoded;
// `length` receives the audio's length in seconds.
double plainDecode(const std::string& path, double* length = nullptr);

} // namespace BenchSupport
