#pragma once

#include <array>
#include <cstddef>

namespace Sentio {

// Second-order IIR low-pass run forward, then backward (the same as over the
// reversed signal, reversed back): the onset envelope is smoothed twice
// without being shifted in time, so the beat phase found later is not delayed.
// Each call starts from a rested filter; nothing carries over between calls.
class ZeroPhaseFilter
{
public:
    // Numerator b0..b2 and denominator a0..a2 (a0 must not be 0).
    ZeroPhaseFilter(const std::array<double, 3>& ncoeffs, const std::array<double, 3>& dcoeffs);

    // Filters `count` values in place.
    void apply(float* values, std::size_t count) const;

private:
    void run(float* values, std::size_t count, bool backwards) const;

    std::array<double, 3> m_b;
    std::array<double, 3> m_a; // normalised so that a0 is 1
};

} // namespace Sentio
