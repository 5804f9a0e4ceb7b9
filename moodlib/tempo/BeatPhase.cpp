#include "tempo/BeatPhase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Sentio {

namespace {
// Tempos closer than this fraction of the tempo count as one. Relative, as
// the jitter is: one lag of the autocorrelation is 0.3 % of 75 BPM but 0.7 %
// of 150 BPM, and a fixed width in BPM would spread the evidence of a fast
// tempo over more clusters than that of its half.
constexpr double clusterWidth = 0.015;
// A train's summed excess is divided by its pulse count to this power. A
// train twice as fast then wins when its extra pulses carry more than
// 2^0.25 - 1 = 19 % of the excess of the pulses it shares with the slower one:
// the kick between two loud snares does, hi-hat eighths under a kick and
// snare do not. The square root (a correlation) asked for 41 %, which read
// most backbeats at half tempo.
constexpr double pulseExponent = 0.25;
} // namespace

BeatPhase::BeatPhase(double onsetRate, double binsPerBpm, double maxBpm)
    : m_onsetRate(onsetRate), m_binsPerBpm(binsPerBpm),
      m_weight(std::size_t(maxBpm * binsPerBpm) + 1, 0.0), m_weighted(m_weight.size(), 0.0)
{
}

void BeatPhase::process(const float* envelope, std::size_t count,
                        const std::vector<TempoInduction::Candidate>& candidates)
{
    // Only the window's pick counts: a tempo that is a candidate in fewer
    // windows than its rival must not lose merely for being scored less often.
    double best = 0.0;
    double bpm = 0.0;
    for (const TempoInduction::Candidate& c : candidates) {
        const double s = score(envelope, count, c.bpm);
        if (s > best) {
            best = s;
            bpm = c.bpm;
        }
    }
    addEvidence(bpm, best);
}

void BeatPhase::addEvidence(double bpm, double score)
{
    const double bin = std::round(bpm * m_binsPerBpm);
    if (!(score > 0.0) || !(bin >= 0.0 && bin < double(m_weight.size())))
        return;
    m_weight[std::size_t(bin)] += score;
    m_weighted[std::size_t(bin)] += score * bpm;
}

double BeatPhase::phaseTempo(double fallback) const
{
    const std::size_t n = m_weight.size();
    double best = 0.0;
    std::size_t bestFrom = 0;
    std::size_t bestTo = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t from = std::size_t(std::ceil(double(b) * (1.0 - clusterWidth)));
        const std::size_t to = std::min(n, std::size_t(double(b) * (1.0 + clusterWidth)) + 1);
        const double w = std::accumulate(m_weight.begin() + from, m_weight.begin() + to, 0.0);
        if (w > best) {
            best = w;
            bestFrom = from;
            bestTo = to;
        }
    }
    if (!(best > 0.0))
        return fallback;
    const double sum =
        std::accumulate(m_weighted.begin() + bestFrom, m_weighted.begin() + bestTo, 0.0);
    return sum / best;
}

double BeatPhase::score(const float* envelope, std::size_t n, double bpm)
{
    const double period = 60.0 * m_onsetRate / bpm;
    if (n == 0 || !(period >= 1.0 && period < double(n)))
        return 0.0;
    const double mean = std::accumulate(envelope, envelope + n, 0.0) / double(n);

    // Pulse k of the train at phase p falls on round(p + k * period), which
    // is p + round(k * period): all phases advance together, one pulse at a time.
    const std::size_t phases = std::size_t(std::ceil(period));
    m_sums.assign(phases, 0.0f);
    m_pulses.assign(phases, 0);
    for (std::size_t k = 0;; ++k) {
        const std::size_t offset = std::size_t(double(k) * period + 0.5);
        if (offset >= n)
            break;
        const std::size_t count = std::min(phases, n - offset);
        const float* at = envelope + offset;
        for (std::size_t p = 0; p < count; ++p) {
            m_sums[p] += at[p];
            m_pulses[p] += 1;
        }
    }
    // Every phase has one of two pulse counts, falling with p: the power is
    // taken when the count changes.
    double best = 0.0;
    unsigned normFor = 0;
    double norm = 1.0;
    for (std::size_t p = 0; p < phases; ++p) {
        const double pulses = double(m_pulses[p]);
        if (m_pulses[p] != normFor) {
            normFor = m_pulses[p];
            norm = std::pow(pulses, pulseExponent);
        }
        best = std::max(best, (double(m_sums[p]) - pulses * mean) / norm);
    }
    return best;
}

} // namespace Sentio
