#include "tempo/BeatPhase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Sentio {

namespace {
// Candidates closer than this many bins count as one tempo.
constexpr std::size_t clusterBins = 2;
} // namespace

BeatPhase::BeatPhase(double onsetRate, double binsPerBpm, double maxBpm)
    : m_onsetRate(onsetRate), m_binsPerBpm(binsPerBpm),
      m_weight(std::size_t(maxBpm * binsPerBpm) + 1, 0.0), m_weighted(m_weight.size(), 0.0)
{
}

void BeatPhase::process(const std::vector<float>& envelope,
                        const std::vector<TempoInduction::Candidate>& candidates)
{
    for (const TempoInduction::Candidate& c : candidates) {
        const double s = score(envelope, c.bpm);
        const double bin = std::round(c.bpm * m_binsPerBpm);
        if (!(s > 0.0) || !(bin >= 0.0 && bin < double(m_weight.size())))
            continue;
        m_weight[std::size_t(bin)] += s;
        m_weighted[std::size_t(bin)] += s * c.bpm;
    }
}

double BeatPhase::phaseTempo(double fallback) const
{
    const std::size_t n = m_weight.size();
    double best = 0.0;
    std::size_t bestFrom = 0;
    std::size_t bestTo = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t from = b > clusterBins ? b - clusterBins : 0;
        const std::size_t to = std::min(n, b + clusterBins + 1);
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

double BeatPhase::score(const std::vector<float>& envelope, double bpm)
{
    const std::size_t n = envelope.size();
    const double period = 60.0 * m_onsetRate / bpm;
    if (n == 0 || !(period >= 1.0 && period < double(n)))
        return 0.0;
    const double mean = std::accumulate(envelope.begin(), envelope.end(), 0.0) / double(n);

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
        const float* at = envelope.data() + offset;
        for (std::size_t p = 0; p < count; ++p) {
            m_sums[p] += at[p];
            m_pulses[p] += 1;
        }
    }
    double best = 0.0;
    for (std::size_t p = 0; p < phases; ++p) {
        const double pulses = double(m_pulses[p]);
        best = std::max(best, (double(m_sums[p]) - pulses * mean) / std::sqrt(pulses));
    }
    return best;
}

} // namespace Sentio
