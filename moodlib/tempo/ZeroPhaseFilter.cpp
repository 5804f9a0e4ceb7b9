#include "tempo/ZeroPhaseFilter.h"

namespace Sentio {

ZeroPhaseFilter::ZeroPhaseFilter(const std::array<double, 3>& ncoeffs,
                                 const std::array<double, 3>& dcoeffs)
{
    for (std::size_t i = 0; i < 3; ++i) {
        m_b[i] = ncoeffs[i] / dcoeffs[0];
        m_a[i] = dcoeffs[i] / dcoeffs[0];
    }
}

void ZeroPhaseFilter::apply(float* values, std::size_t count) const
{
    // Running the filter backwards is the same as reversing, filtering and
    // reversing again, without the two copies.
    run(values, count, false);
    run(values, count, true);
}

void ZeroPhaseFilter::run(float* values, std::size_t count, bool backwards) const
{
    // Direct form I from a rested state: the feedback chain through the
    // previous output is one multiply and one subtraction long.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (std::size_t n = 0; n < count; ++n) {
        float& v = values[backwards ? count - 1 - n : n];
        const double x = v;
        const double y = (m_b[0] * x + m_b[1] * x1 + m_b[2] * x2 - m_a[2] * y2) - m_a[1] * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        v = float(y);
    }
}

} // namespace Sentio
