#pragma once

#include "tempo/TempoInduction.h"

#include <cstddef>
#include <vector>

namespace Sentio {

// Decides between the tempo candidates of each window by how well a pulse
// train at that tempo, at its best phase, lines up with the onset envelope,
// and keeps the picks over the whole stream: the phase tempo is the tempo
// whose windows' picks matched best so far, not the pick of the last window
// alone (the last windows of a stream are mostly the silence after it).
class BeatPhase
{
public:
    // Evidence is kept in bins of 1 / binsPerBpm BPM, for tempos 0..maxBpm.
    BeatPhase(double onsetRate, double binsPerBpm, double maxBpm);

    // Scores the candidates against the `count` values of `envelope` (the
    // music in one onset window) and adds the best one's score to the evidence.
    void process(const float* envelope, std::size_t count,
                 const std::vector<TempoInduction::Candidate>& candidates);
    // Adds `score` (ignored unless positive) to the evidence for `bpm`.
    void addEvidence(double bpm, double score);

    // Best tempo so far in BPM; `fallback` while no pulse train has matched.
    double phaseTempo(double fallback) const;

    // How well a pulse train of `bpm` matches the `count` values of
    // `envelope` at its best phase:
    // the sum of the envelope's excess over its mean at the pulses, divided by
    // the fourth root of the number of pulses. A train twice as fast wins when
    // its extra pulses add a fifth of what the shared ones carry.
    double score(const float* envelope, std::size_t count, double bpm);

private:
    double m_onsetRate;
    double m_binsPerBpm;
    std::vector<double> m_weight;   // summed scores per bin
    std::vector<double> m_weighted; // summed score * bpm per bin
    std::vector<float> m_sums;      // per phase, scratch of score()
    std::vector<unsigned> m_pulses; // per phase, scratch of score()
};

} // namespace Sentio
