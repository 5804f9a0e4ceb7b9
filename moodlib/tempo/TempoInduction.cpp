#include "tempo/TempoInduction.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Sentio {

namespace {
// Second-order low-pass at about 9 % of the onset rate.
constexpr std::array<double, 3> ncoeffs = {0.0564, 0.1129, 0.0564};
constexpr std::array<double, 3> dcoeffs = {1.0, -1.2247, 0.4504};
constexpr double magcompress = 0.65;
constexpr std::size_t histogramBins = 800;
// A tempo is strengthened by the pulse at its half tempo (time stretch 0.5,
// bin b reads h(b / 2)). The other direction, by the double tempo, reads
// nothing above 100 BPM (the histogram ends at 200) and halves fast music.
constexpr double identityGain = 2.0;
constexpr double stretch = 0.5;
constexpr std::size_t peakNeighbors = 40;
constexpr double peakSpacing = 0.1;
// Interpolated between whole lags, the histogram peaks on the bin of a whole
// lag, up to half a lag (0.4 % at 160 BPM) off the tempo: a peak this far
// outside the range still counts, read as its edge.
constexpr double edgeTolerance = 0.01;
} // namespace

TempoInduction::TempoInduction(std::size_t windowSize, double onsetRate)
    : m_filter(ncoeffs, dcoeffs), m_autocorrelation(windowSize, magcompress),
      m_histogram({histogramBins, binsPerBpm, identityGain, stretch}, windowSize, onsetRate),
      m_peaks(std::size_t(std::floor(minBpm * binsPerBpm * (1.0 - edgeTolerance))),
              std::size_t(std::ceil(maxBpm * binsPerBpm * (1.0 + edgeTolerance))), peakNeighbors,
              peakSpacing),
      m_envelope(windowSize, 0.0f), m_centred(windowSize, 0.0f)
{
}

std::vector<TempoInduction::Candidate> TempoInduction::process(const float* window,
                                                               std::size_t from, std::size_t to)
{
    const std::size_t n = m_envelope.size();
    std::copy(window, window + n, m_envelope.begin());
    m_filter.apply(m_envelope.data(), n);
    to = std::min(to, n);
    if (from >= to)
        return {};

    // The envelope's mean would add a slope to the autocorrelation that
    // favours short lags, that is fast tempos.
    const float mean = std::accumulate(m_envelope.begin() + std::ptrdiff_t(from),
                                       m_envelope.begin() + std::ptrdiff_t(to), 0.0f) /
                       float(to - from);
    std::fill(m_centred.begin(), m_centred.end(), 0.0f);
    for (std::size_t i = from; i < to; ++i)
        m_centred[i] = m_envelope[i] - mean;

    const std::vector<float>& lags = m_autocorrelation.compute(m_centred.data());
    const std::vector<float>& histogram = m_histogram.compute(lags.data());

    std::vector<Candidate> candidates;
    for (const PeakPicker::Peak& peak : m_peaks.pick(histogram, 2))
        candidates.push_back({std::clamp(peak.position / binsPerBpm, minBpm, maxBpm), peak.value});
    return candidates;
}

} // namespace Sentio
