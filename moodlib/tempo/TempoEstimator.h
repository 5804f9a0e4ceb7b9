#pragma once

#include "tempo/BeatPhase.h"
#include "tempo/SpectralFlux.h"
#include "tempo/TempoInduction.h"

#include <cstddef>
#include <vector>

namespace Sentio {

// Tempo of one mono stream in beats per minute, fed block by block while the
// file is decoded (no file access, no copy of the samples: it keeps one onset
// window of a few kilobytes).
//
// Spectral-flux onset strength every 128 samples (256-sample frames); every
// 128 onset values the last 2048 of them form a window whose candidates come
// from TempoInduction and are judged by BeatPhase. After the stream ends, the
// window is flushed by 15 more ticks of silence, so every onset value passes
// through the same number of windows; the silence before the stream and the
// flush are not music, and each window is analysed without them.
// Lags become BPM through the true onset rate (sampleRate / 128): 32, 44.1
// and 48 kHz give the same tempo.
class TempoEstimator
{
public:
    static constexpr std::size_t onsetWindow = 2048; // onset values per window
    static constexpr std::size_t onsetHop = 128;     // onset values per tick
    static constexpr int flushTicks = 15;
    // Returned when nothing in the stream pulses (no input, digital silence):
    // the slowest tempo of the range, as the calmest reading.
    static constexpr double noPulseBpm = TempoInduction::minBpm;

    // `sampleRate` in Hz of the samples that follow; a rate that is not a
    // positive finite number makes an estimator that ignores its input.
    explicit TempoEstimator(double sampleRate);
    ~TempoEstimator();
    TempoEstimator(const TempoEstimator&) = delete;
    TempoEstimator& operator=(const TempoEstimator&) = delete;

    // Adds `count` samples (any block size; non-finite samples count as 0).
    void process(const float* mono, std::size_t count);
    // Flushes and returns the tempo in BPM, always within 50..160. Further
    // calls return the same value and process() is then ignored.
    double finish();

    // Ticks run so far, the flush ticks included.
    std::size_t ticks() const { return m_ticks; }

private:
    void takeFlux();
    void advanceWindow();
    void tick();
    void padTick();

    bool m_valid;
    bool m_finished = false;
    double m_result = noPulseBpm;
    std::size_t m_ticks = 0;
    SpectralFlux m_flux;
    TempoInduction m_induction;
    BeatPhase m_phase;
    std::vector<float> m_fresh;  // flux values of the tick being filled
    std::vector<float> m_window; // the last onsetWindow flux values, oldest first
    // The window's first m_lead values predate the stream and its last m_tail
    // values are the flush's silence: both are left out of its analysis.
    // m_lastReal counts the stream's values still in m_fresh when it ended.
    std::size_t m_lead = onsetWindow;
    std::size_t m_tail = 0;
    std::size_t m_lastReal = 0;
};

} // namespace Sentio
