// Tempo accuracy of libsentio and of aubio on the same material, side by side.
//
//   bench_tempo_eval [--manifest FILE]... [--no-generated] [--misses]
//
// Generated pieces with known tempos (drum loops, a kick on every beat,
// harmony and bass, swing, syncopation, a quiet sparse piano; 50-160 BPM;
// 32, 44.1 and 48 kHz), then the files of each manifest: CSV lines
// `path,bpm,category` (a line whose tempo is no number, a header, is skipped).
// Prints Accuracy 1 (within 4 % of the true tempo) and Accuracy 2 (within 4 %
// of it or of 1/2, 2, 1/3 or 3 times it) per category, tempo band, sample
// rate and overall; --misses lists every clip libsentio reads wrong. Not a
// test: it measures, it does not judge.
#include "DrumStyle.h"
#include "audio/AudioSource.h"
#include "tempo/TempoEstimator.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double tolerance = 0.04;

struct Clip
{
    std::string name;
    std::string category;
    double bpm = 0.0;
    double rate = 0.0;
    bool listed = false; // read from a manifest
    std::vector<float> samples;
};

bool near(double estimate, double truth)
{
    return std::fabs(estimate - truth) <= tolerance * truth;
}

bool nearRelatedTempo(double estimate, double truth)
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

struct Score
{
    int clips = 0;
    int ours[2] = {0, 0};
    int aubio[2] = {0, 0};

    void add(double oursBpm, double aubioBpm, double truth)
    {
        ++clips;
        ours[0] += near(oursBpm, truth);
        ours[1] += nearRelatedTempo(oursBpm, truth);
        aubio[0] += near(aubioBpm, truth);
        aubio[1] += nearRelatedTempo(aubioBpm, truth);
    }
};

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

double percent(int n, int of)
{
    return of > 0 ? 100.0 * n / of : 0.0;
}

void printTable(const char* title, const std::map<std::string, Score>& rows)
{
    std::printf("\n%-40s %6s | %9s %9s | %9s %9s\n", title, "clips", "ours A1", "ours A2",
                "aubio A1", "aubio A2");
    for (const auto& [name, s] : rows) {
        std::printf("%-40s %6d | %8.1f%% %8.1f%% | %8.1f%% %8.1f%%\n", name.c_str(), s.clips,
                    percent(s.ours[0], s.clips), percent(s.ours[1], s.clips),
                    percent(s.aubio[0], s.clips), percent(s.aubio[1], s.clips));
    }
}

class Report
{
public:
    explicit Report(bool misses) : m_misses(misses) {}

    void evaluate(const Clip& clip)
    {
        const double ours = oursTempo(clip);
        const double aubio = aubioTempo(clip);
        // Tempos the estimator cannot report are shown apart, not counted overall.
        const bool inRange = clip.bpm >= Sentio::TempoInduction::minBpm * (1.0 - tolerance) &&
                             clip.bpm <= Sentio::TempoInduction::maxBpm * (1.0 + tolerance);
        m_category[clip.category + (inRange ? "" : " (out of range)")].add(ours, aubio, clip.bpm);
        m_band[band(clip.bpm)].add(ours, aubio, clip.bpm);
        if (!inRange)
            return;
        m_rate[std::to_string(int(clip.rate)) + " Hz"].add(ours, aubio, clip.bpm);
        m_overall[clip.listed ? "listed files" : "generated pieces"].add(ours, aubio, clip.bpm);
        m_overall["all"].add(ours, aubio, clip.bpm);
        if (m_misses && !near(ours, clip.bpm))
            std::printf("miss: %-40s true %6.1f ours %6.1f aubio %6.1f\n", clip.name.c_str(),
                        clip.bpm, ours, aubio);
    }

    void print() const
    {
        printTable("category", m_category);
        printTable("tempo", m_band);
        printTable("sample rate", m_rate);
        printTable("overall, 50-160 BPM", m_overall);
    }

private:
    bool m_misses;
    std::map<std::string, Score> m_category, m_band, m_rate, m_overall;
};

// Every style at tempos across the range, the rates taking turns.
void evaluateGenerated(Report& report)
{
    const double tempos[] = {50,  53,  57,  60,  66,  72,  78,  85,  90,  96,  100, 105,
                             110, 116, 120, 126, 132, 138, 144, 150, 153, 157, 160};
    const double rates[] = {32000.0, 44100.0, 48000.0};
    std::uint32_t seed = 1;
    for (const DrumStyle& style : drumStyles()) {
        for (std::size_t i = 0; i < std::size(tempos); ++i) {
            DrumPattern p = style.pattern;
            p.bpm = tempos[i];
            p.sampleRate = rates[i % std::size(rates)];
            p.seconds = 30.0;
            p.seed = seed++;
            Clip clip;
            clip.name = style.name + " " + std::to_string(int(p.bpm));
            clip.category = style.name;
            clip.bpm = p.bpm;
            clip.rate = p.sampleRate;
            clip.samples = p.render();
            report.evaluate(clip);
        }
    }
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

bool evaluateListed(const std::string& manifest, Report& report)
{
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", manifest.c_str());
        return false;
    }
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
        clip.name = path;
        clip.category = category.empty() ? "listed" : category;
        clip.listed = true;
        if (decode(path, clip))
            report.evaluate(clip);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> manifests;
    bool generated = true;
    bool misses = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) {
            manifests.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-generated") == 0) {
            generated = false;
        } else if (std::strcmp(argv[i], "--misses") == 0) {
            misses = true;
        } else {
            std::fprintf(stderr, "usage: %s [--manifest FILE]... [--no-generated] [--misses]\n",
                         argv[0]);
            return 2;
        }
    }
    Report report(misses);
    if (generated)
        evaluateGenerated(report);
    bool ok = true;
    for (const std::string& m : manifests)
        ok = evaluateListed(m, report) && ok;
    report.print();
    return ok ? 0 : 1;
}
