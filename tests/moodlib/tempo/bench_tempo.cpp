// Times the tempo estimator on a generated three-minute drum loop and prints
// milliseconds and times real time. Not a test: figures depend on the machine.
#include "DrumPattern.h"
#include "tempo/TempoEstimator.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One run as extraction does it: decoder-sized blocks, then finish().
double runOnce(const std::vector<float>& samples, double rate, double& bpm)
{
    const auto start = std::chrono::steady_clock::now();
    Sentio::TempoEstimator estimator(rate);
    const std::size_t block = 4608; // a few MP3 frames
    for (std::size_t at = 0; at < samples.size(); at += block)
        estimator.process(samples.data() + at, std::min(block, samples.size() - at));
    bpm = estimator.finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main()
{
    const double rate = 44100.0;
    const double seconds = 180.0;
    DrumPattern pattern;
    pattern.bpm = 128.0;
    pattern.sampleRate = rate;
    pattern.seconds = seconds;
    const std::vector<float> samples = pattern.render();

    const long rssBefore = peakRssKiB();
    const int runs = 7;
    std::vector<double> times;
    double bpm = 0.0;
    for (int i = 0; i < runs; ++i)
        times.push_back(runOnce(samples, rate, bpm));
    std::sort(times.begin(), times.end());

    std::printf("tempo of %.0f s at %.0f Hz: %.2f BPM (loop at %.0f BPM)\n", seconds, rate, bpm,
                pattern.bpm);
    std::printf("best %.1f ms, median %.1f ms of %d runs: %.0fx real time\n", times.front(),
                times[runs / 2], runs, seconds * 1000.0 / times[runs / 2]);
    std::printf("peak memory grew by %ld KiB while estimating\n", peakRssKiB() - rssBefore);
    return 0;
}
