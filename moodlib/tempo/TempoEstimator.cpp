#include "tempo/TempoEstimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Sentio {

namespace {
bool usableRate(double sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate > 0.0;
}
} // namespace

TempoEstimator::TempoEstimator(double sampleRate)
    : m_valid(usableRate(sampleRate)),
      m_induction(onsetWindow, sampleRate / double(SpectralFlux::hopSize)),
      m_phase(sampleRate / double(SpectralFlux::hopSize), TempoInduction::binsPerBpm,
              TempoInduction::maxBpm),
      m_window(onsetWindow, 0.0f)
{
    m_fresh.reserve(2 * onsetHop);
}

TempoEstimator::~TempoEstimator() = default;

void TempoEstimator::process(const float* mono, std::size_t count)
{
    if (!m_valid || m_finished || mono == nullptr)
        return;
    // At most one tick's worth at a time keeps the flux buffer small
    // whatever the caller's block size.
    const std::size_t samplesPerTick = onsetHop * SpectralFlux::hopSize;
    while (count > 0) {
        const std::size_t n = std::min(count, samplesPerTick);
        m_flux.process(mono, n, m_fresh);
        takeFlux();
        mono += n;
        count -= n;
    }
}

double TempoEstimator::finish()
{
    if (m_finished)
        return m_result;
    m_finished = true;
    if (!m_valid)
        return m_result;

    m_lastReal = m_fresh.size();
    // The last samples are padded with silence to a whole tick, as a source
    // pads its last read; an empty stream still makes one tick.
    if (m_ticks == 0 || m_flux.pending() > 0 || !m_fresh.empty())
        padTick();
    for (int i = 0; i < flushTicks; ++i)
        padTick();
    m_result =
        std::clamp(m_phase.phaseTempo(noPulseBpm), TempoInduction::minBpm, TempoInduction::maxBpm);
    return m_result;
}

void TempoEstimator::takeFlux()
{
    while (m_fresh.size() >= onsetHop) {
        advanceWindow();
        tick();
    }
}

void TempoEstimator::advanceWindow()
{
    std::memmove(m_window.data(), m_window.data() + onsetHop,
                 (onsetWindow - onsetHop) * sizeof(float));
    std::copy(m_fresh.begin(), m_fresh.begin() + onsetHop,
              m_window.end() - std::ptrdiff_t(onsetHop));
    m_fresh.erase(m_fresh.begin(), m_fresh.begin() + onsetHop);
    m_lead -= std::min(m_lead, onsetHop);
    if (m_finished) {
        const std::size_t real = std::min(m_lastReal, onsetHop);
        m_lastReal -= real;
        m_tail = std::min(onsetWindow, m_tail + onsetHop - real);
    }
}

void TempoEstimator::tick()
{
    ++m_ticks;
    // Zeros before the stream would count against every pulse that falls on
    // them, twice as often for a train twice as fast: a clip shorter than a
    // window read at half tempo.
    const std::size_t to = onsetWindow - m_tail;
    const std::vector<TempoInduction::Candidate> candidates =
        m_induction.process(m_window.data(), m_lead, to);
    if (m_lead < to)
        m_phase.process(m_induction.envelope().data() + m_lead, to - m_lead, candidates);
}

void TempoEstimator::padTick()
{
    static const std::array<float, SpectralFlux::hopSize> silence{};
    const std::size_t before = m_ticks;
    while (m_ticks == before) {
        const std::size_t partial = m_flux.pending() % SpectralFlux::hopSize;
        m_flux.process(silence.data(), SpectralFlux::hopSize - partial, m_fresh);
        takeFlux();
    }
}

} // namespace Sentio
