/*
 * Filters a buffer in place with a second-order recursive filter, once forwards and once
 * backwards, so the phase shifts cancel and the gain applies twice.
 */
#include "ZeroPhaseFilter.h"

#include <algorithm>

namespace Sentio {

ZeroPhaseFilter::ZeroPhaseFilter(const std::array<double, 3>& ncoeffs,
                                 const std::array<double, 3>& dcoeffs)
{
    // Scaling makes m_a[0] equal 1, so forward() leaves it out; dcoeffs[0] must not be zero.
    for (std::size_t i = 0; i < 3; ++i) {
        m_b[i] = ncoeffs[i] / dcoeffs[0];
        m_a[i] = dcoeffs[i] / dcoeffs[0];
    }
}

void ZeroPhaseFilter::apply(float* values, std::size_t count) const
{
    forward(values, count);
    std::reverse(values, values + count);
    forward(values, count);
    std::reverse(values, values + count);
}

void ZeroPhaseFilter::forward(float* values, std::size_t count) const
{
    // Direct form II transposed; the state is kept in double.
    double s1 = 0.0;
    double s2 = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = values[i];
        const double y = m_b[0] * x + s1;
        // Must precede the next line, because it needs the old s2.
        s1 = m_b[1] * x - m_a[1] * y + s2;
        s2 = m_b[2] * x - m_a[2] * y;
        values[i] = float(y);
    }
}

} // namespace Sentio
