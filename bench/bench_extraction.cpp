// Times feature extraction against a plain libmpg123 decode of the same file.
//
//   bench_extraction FILE.mp3 [repeats]   figures and ratios for FILE
//   bench_extraction --mode MODE FILE     one mode only (decode, whole, windowed),
//                                         for measuring its peak memory alone
//   bench_extraction --generate FILE.wav SECONDS
//                                         writes a synthetic song to encode with lame
#include "BenchSupport.h"
#include "MoodExtractor.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace BenchSupport;

// Returns the seconds taken, or -1 unless exactly one song comes back. The vector is new for each
// run, so the count reflects this run alone.
double extraction(const std::string& path, bool wholeSong)
{
    const auto start = Clock::now();
    std::vector<Sentio::song_data> songs;
    Sentio::MoodExtractor::ExtractFeatures({path}, songs, wholeSong, 1);
    if (songs.size() != 1)
        return -1.0;
    return secondsSince(start);
}

int generate(const char* file, double length)
{
    const int rate = 44100;
    const double pi = std::acos(-1.0);
    // The fixed seed makes repeated runs draw the same noise, so files of equal length can be
    // compared.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const long n = static_cast<long>(length * rate);
    // Interleaved stereo, held in memory as a whole: 10 s are 441000 frames and 882000 floats.
    std::vector<float> s(static_cast<std::size_t>(n) * 2);
    const double beat = 60.0 / 118.0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double chord = 0.08 * (std::sin(2 * pi * 220 * t) + std::sin(2 * pi * 277.2 * t) +
                                     std::sin(2 * pi * 329.6 * t));
        // Restarts from 0 about every 0.508 s, so each beat sets off a noise burst that fades to
        // some 5 % after 0.1 s.
        const double sinceBeat = std::fmod(t, beat);
        const double drum = 0.4 * std::exp(-sinceBeat * 30.0) * noise(gen);
        // The parts peak at 0.24, 0.4 and 0.002 at most, together 0.642, so the sample stays
        // within -1 to 1 and doesn't clip.
        const float v = static_cast<float>(chord + drum + 0.002 * noise(gen));
        s[2 * static_cast<std::size_t>(i)] = v;
        s[2 * static_cast<std::size_t>(i) + 1] = v;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file, SFM_WRITE, &info);
    if (!out)
        return 1;
    // Counts frames, not single samples, hence n and not 2 * n.
    sf_writef_float(out, s.data(), n);
    sf_close(out);
    return 0;
}

int runMode(const std::string& mode, const std::string& path)
{
    // Any mode other than "decode" and "whole" runs the windowed extraction.
    const double t = mode == "decode" ? plainDecode(path)
                                      : extraction(path, mode == "whole");
    // Only one mode has run in this process, so the peak is not raised by another one.
    std::printf("%s: %.3f s, peak memory %.1f MB\n", mode.c_str(), t, peakKiB() / 1024.0);
    return t < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0)
        return generate(argv[2], std::atof(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--mode") == 0) {
        Sentio::MoodExtractor::setDebug(false);
        return runMode(argv[2], argv[3]);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.mp3 [repeats]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    // Text that isn't a number becomes 0 and is raised to 1, so there is at least one run to take
    // the best of.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    Sentio::MoodExtractor::setDebug(false);
    std::filesystem::create_directories("./resources/mer_data");

    // best() keeps the smallest result, so a single failed run makes the figure -1 and the check
    // below sees it.
    const double floor = best(repeats, [&] { return plainDecode(path); });
    const double whole = best(repeats, [&] { return extraction(path, true); });
    const double windowed = best(repeats, [&] { return extraction(path, false); });
    // Rejecting a floor of 0 as well keeps the ratios below from dividing by zero.
    if (floor <= 0 || whole < 0 || windowed < 0) {
        std::fprintf(stderr, "could not read %s\n", path.c_str());
        return 1;
    }
    std::printf("file: %s (best of %d runs)\n", path.c_str(), repeats);
    std::printf("plain libmpg123 decode (floor): %8.3f s   1.00 x floor\n", floor);
    std::printf("whole-song extraction:          %8.3f s   %.2f x floor\n", whole, whole / floor);
    std::printf("windowed extraction (16384):    %8.3f s   %.2f x floor\n", windowed,
                windowed / floor);
    // Covers the decode and both extractions together, so the run that needed the most memory sets
    // it; --mode tells them apart.
    std::printf("peak memory of this process:    %8.1f MB\n", peakKiB() / 1024.0);
    return 0;
}
