// Tempo accuracy of libsentio and of aubio on the same material, side by side.
//
//   bench_tempo_eval [--manifest FILE] [--no-generated] [--misses]
//
// Generated pieces with known tempos (drum loops, a kick on every beat,
// harmony and bass, swing, syncopation, a quiet sparse piano; 50-160 BPM;
// 32, 44.1 and 48 kHz), then the files of the manifest: CSV lines
// `path,bpm,category` (a header line is skipped). Prints Accuracy 1 (within
// 4 % of the true tempo) and Accuracy 2 (within 4 % of it or of 1/2, 2, 1/3 or
// 3 times it) per category, per tempo band, per rate and overall. Not a test:
// it measures, it does not judge.
#include "DrumPattern.h"
#include "audio/AudioSource.h"
#include "tempo/TempoEstimator.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double tolerance = 0.04;

struct Clip
{
    std::string category;
    double bpm = 0.0;
    double rate = 0.0;
    std::vector<float> samples;
    std::string name;
};

struct Score
{
    int clips = 0;
    int ours[2] = {0, 0};
    int aubio[2] = {0, 0};
};

bool near(double estimate, double truth)
{
    return std::fabs(estimate - truth) <= tolerance * truth;
}

bool accuracy2(double estimate, double truth)
{
    for (double factor : {1.0, 0.5, 2.0, 1.0 / 3.0, 3.0}) {
        if (near(estimate, truth * factor))
            return true;
    }
    return false;
}

double oursTempo(const Clip& clip)
{
    Sentio::TempoEstimator estimator(clip.rate);
    const std::size_t block = 4608; // a few MP3 frames, as a decoder hands them over
    for (std::size_t at = 0; at < clip.samples.size(); at += block)
        estimator.process(clip.samples.data() + at, std::min(block, clip.samples.size() - at));
    return estimator.finish();
}

// As the tests run it: spectral flux, 1024-sample windows, hop 512.
double aubioTempo(const Clip& clip)
{
    const uint_t window = 1024;
    const uint_t hop = 512;
    aubio_tempo_t* tempo = new_aubio_tempo("specflux", window, hop, uint_t(clip.rate));
    fvec_t* in = new_fvec(hop);
    fvec_t* out = new_fvec(1);
    for (std::size_t at = 0; at + hop <= clip.samples.size(); at += hop) {
        std::copy_n(clip.samples.begin() + std::ptrdiff_t(at), hop, in->data);
        aubio_tempo_do(tempo, in, out);
    }
    const double bpm = aubio_tempo_get_bpm(tempo);
    del_fvec(out);
    del_fvec(in);
    del_aubio_tempo(tempo);
    return bpm;
}

// The piece of each category; tempo, rate and seed are set per clip.
std::vector<std::pair<std::string, DrumPattern>> categories()
{
    using Kick = DrumPattern::Kick;
    using Bass = DrumPattern::Bass;
    std::vector<std::pair<std::string, DrumPattern>> list;
    DrumPattern p;
    list.emplace_back("drums, kick on 1 and 3", p);
    p.kick = Kick::EveryBeat;
    list.emplace_back("drums, kick every beat", p);
    p.pad = true;
    p.bass = Bass::EveryBeat;
    p.snareLevel = 2.0f; // as loud as a mix has it: the snare's rattle outweighs the kick
    list.emplace_back("band, kick every beat", p);
    p.kick = Kick::None;
    p.snareLevel = 0.0f;
    p.hihatLevel = 0.0f;
    list.emplace_back("harmony and bass", p);
    p = DrumPattern();
    p.swing = 2.0 / 3.0;
    p.pad = true;
    p.bass = Bass::Syncopated;
    list.emplace_back("swing", p);
    p.swing = 0.5;
    p.kick = Kick::Syncopated;
    list.emplace_back("syncopation", p);
    p = DrumPattern();
    p.kick = Kick::None;
    p.snareLevel = 0.0f;
    p.hihatLevel = 0.0f;
    p.pad = true;
    p.sparsePiano = true;
    p.gain = 0.1f; // -20 dB
    list.emplace_back("quiet sparse piano", p);
    return list;
}

std::vector<Clip> generated()
{
    const double tempos[] = {50, 53, 57, 60, 66, 72, 78, 85, 90, 96, 100, 105, 110,
                             116, 120, 126, 132, 138, 144, 150, 153, 157, 160};
    const double rates[] = {32000.0, 44100.0, 48000.0};
    std::vector<Clip> clips;
    std::uint32_t seed = 1;
    for (const auto& [name, pattern] : categories()) {
        for (std::size_t i = 0; i < std::size(tempos); ++i) {
            DrumPattern p = pattern;
            p.bpm = tempos[i];
            p.sampleRate = rates[i % std::size(rates)];
            p.seconds = 30.0;
            p.seed = seed++;
            Clip clip;
            clip.category = name;
            clip.bpm = p.bpm;
            clip.rate = p.sampleRate;
            clip.samples = p.render();
            clip.name = name + " " + std::to_string(int(p.bpm));
            clips.push_back(std::move(clip));
        }
    }
    return clips;
}

bool decode(const std::string& path, Clip& clip)
{
    std::string error;
    std::unique_ptr<Sentio::AudioSource> source = Sentio::AudioSource::open(path, error);
    if (!source) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    clip.rate = source->rate();
    std::vector<float> block(65536);
    while (const std::size_t got = source->read(block.data(), block.size()))
        clip.samples.insert(clip.samples.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
    return !source->failed();
}

// Lines `path,bpm,category`; a line whose tempo is no number (a header) is skipped.
std::vector<Clip> listed(const std::string& manifest)
{
    std::vector<Clip> clips;
    std::ifstream in(manifest);
    if (!in)
        std::fprintf(stderr, "cannot read %s\n", manifest.c_str());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path, bpm, category;
        std::getline(fields, path, ',');
        std::getline(fields, bpm, ',');
        std::getline(fields, category);
        Clip clip;
        clip.bpm = std::atof(bpm.c_str());
        if (!(clip.bpm > 0.0))
            continue;
        clip.category = category.empty() ? "listed" : category;
        clip.name = path;
        if (decode(path, clip))
            clips.push_back(std::move(clip));
    }
    return clips;
}

std::string band(double bpm)
{
    if (bpm < 60.0)
        return "50-60 BPM";
    if (bpm < 90.0)
        return "60-90 BPM";
    if (bpm < 150.0)
        return "90-150 BPM";
    if (bpm <= 160.0)
        return "150-160 BPM";
    return "above 160 BPM";
}

void add(Score& s, double ours, double aubio, double truth)
{
    ++s.clips;
    s.ours[0] += near(ours, truth);
    s.ours[1] += accuracy2(ours, truth);
    s.aubio[0] += near(aubio, truth);
    s.aubio[1] += accuracy2(aubio, truth);
}

double percent(int n, int of)
{
    return of > 0 ? 100.0 * n / of : 0.0;
}

void printTable(const char* title, const std::map<std::string, Score>& rows)
{
    std::printf("\n%-30s %6s | %9s %9s | %9s %9s\n", title, "clips", "ours A1", "ours A2",
                "aubio A1", "aubio A2");
    for (const auto& [name, s] : rows) {
        std::printf("%-30s %6d | %8.1f%% %8.1f%% | %8.1f%% %8.1f%%\n", name.c_str(), s.clips,
                    percent(s.ours[0], s.clips), percent(s.ours[1], s.clips),
                    percent(s.aubio[0], s.clips), percent(s.aubio[1], s.clips));
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> manifests;
    bool withGenerated = true;
    bool misses = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc)
            manifests.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--no-generated") == 0)
            withGenerated = false;
        else if (std::strcmp(argv[i], "--misses") == 0)
            misses = true;
        else {
            std::fprintf(stderr, "usage: %s [--manifest FILE] [--no-generated] [--misses]\n",
                         argv[0]);
            return 2;
        }
    }

    std::vector<Clip> clips;
    if (withGenerated)
        clips = generated();
    for (const std::string& m : manifests) {
        std::vector<Clip> more = listed(m);
        std::move(more.begin(), more.end(), std::back_inserter(clips));
    }

    std::map<std::string, Score> byCategory, byBand, byRate, overall;
    for (const Clip& clip : clips) {
        const double ours = oursTempo(clip);
        const double aubio = aubioTempo(clip);
        // Tempos the estimator cannot report are shown apart, not counted overall.
        const bool inRange = clip.bpm >= Sentio::TempoInduction::minBpm * (1.0 - tolerance) &&
                             clip.bpm <= Sentio::TempoInduction::maxBpm * (1.0 + tolerance);
        add(byCategory[clip.category + (inRange ? "" : " (out of range)")], ours, aubio, clip.bpm);
        add(byBand[band(clip.bpm)], ours, aubio, clip.bpm);
        if (!inRange)
            continue;
        add(byRate[std::to_string(int(clip.rate)) + " Hz"], ours, aubio, clip.bpm);
        add(overall["all in 50-160 BPM"], ours, aubio, clip.bpm);
        if (misses && !near(ours, clip.bpm))
            std::printf("miss: %-40s true %6.1f ours %6.1f aubio %6.1f\n", clip.name.c_str(),
                        clip.bpm, ours, aubio);
    }
    printTable("category", byCategory);
    printTable("tempo", byBand);
    printTable("sample rate", byRate);
    printTable("overall", overall);
    return 0;
}
