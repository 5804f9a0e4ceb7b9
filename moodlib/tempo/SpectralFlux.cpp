#include "tempo/SpectralFlux.h"

#include "features/FftwPlanLock.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sentio {

namespace {
constexpr std::size_t size = SpectralFlux::windowSize;
constexpr std::size_t bins = size / 2 + 1;

// Each bin's rise is weighed by its frequency to the power -tilt (-1.5 dB
// per octave): the noise of a hi-hat or a snare rises in a hundred bins at
// once, a kick or a bass note in a few, so unweighted the cymbals and snares
// count for far more than the low notes that carry the beat. Bin k lies at
// k * rate / 256 Hz: weighing by k is the same at every rate up to a factor.
constexpr double tilt = 0.25;

// Sum of the weighted rises from `before` to `after` over the bins above DC.
float rise(const float* before, const float* after, const float* weight)
{
    // Lanes of partial sums let the compiler vectorise the loop.
    constexpr std::size_t lanes = 8;
    static_assert((bins - 1) % lanes == 0, "the bins above DC go eight at a time");
    float sum[lanes] = {};
    for (std::size_t k = 1; k < bins; k += lanes) {
        for (std::size_t j = 0; j < lanes; ++j)
            sum[j] += weight[k + j] * std::max(after[k + j] - before[k + j], 0.0f);
    }
    float total = 0.0f;
    for (float s : sum)
        total += s;
    return total;
}
} // namespace

SpectralFlux::SpectralFlux()
    : m_input(size, 0.0f), m_window(size), m_weight(bins, 0.0f), m_previous(bins, 0.0f),
      m_even(bins, 0.0f), m_odd(bins, 0.0f)
{
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < size; ++i)
        m_window[i] = float(0.54 - 0.46 * std::cos(2.0 * pi * double(i) / double(size - 1)));
    for (std::size_t k = 1; k < bins; ++k)
        m_weight[k] = float(std::pow(double(k), -tilt));

    // A complex transform of two real frames costs far less than two real
    // transforms of this size; split arrays keep the loops around it simple.
    FftwPlanLock lock;
    m_buffers = fftwf_alloc_real(4 * size);
    std::fill(m_buffers, m_buffers + 4 * size, 0.0f);
    fftwf_iodim dim;
    dim.n = int(size);
    dim.is = 1;
    dim.os = 1;
    m_plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, m_buffers, m_buffers + size,
                                       m_buffers + 2 * size, m_buffers + 3 * size, FFTW_ESTIMATE);
}

SpectralFlux::~SpectralFlux()
{
    FftwPlanLock lock;
    fftwf_destroy_plan(m_plan);
    fftwf_free(m_buffers);
}

void SpectralFlux::process(const float* mono, std::size_t count, std::vector<float>& flux)
{
    float* const fresh = m_input.data() + hopSize;
    while (count > 0) {
        const std::size_t n = std::min(count, hopSize - m_fill);
        for (std::size_t i = 0; i < n; ++i)
            fresh[m_fill + i] = std::isfinite(mono[i]) ? mono[i] : 0.0f;
        m_fill += n;
        mono += n;
        count -= n;
        if (m_fill < hopSize)
            continue;
        loadFrame(m_halfFull);
        if (m_halfFull)
            emitPair(flux);
        m_halfFull = !m_halfFull;
        std::memcpy(m_input.data(), fresh, hopSize * sizeof(float));
        m_fill = 0;
    }
}

void SpectralFlux::loadFrame(bool imaginary)
{
    float* out = m_buffers + (imaginary ? size : 0);
    const float* input = m_input.data();
    const float* window = m_window.data();
    for (std::size_t i = 0; i < size; ++i)
        out[i] = input[i] * window[i];
}

void SpectralFlux::emitPair(std::vector<float>& flux)
{
    fftwf_execute(m_plan);
    // With z = x + iy, X[k] = (Z[k] + conj Z[N-k]) / 2 and
    // Y[k] = (Z[k] - conj Z[N-k]) / 2i.
    const float* re = m_buffers + 2 * size;
    const float* im = m_buffers + 3 * size;
    float* even = m_even.data();
    float* odd = m_odd.data();
    for (std::size_t k = 1; k < bins; ++k) {
        const float a = re[k];
        const float b = im[k];
        const float c = re[size - k];
        const float d = im[size - k];
        even[k] = 0.5f * std::sqrt((a + c) * (a + c) + (b - d) * (b - d));
        odd[k] = 0.5f * std::sqrt((a - c) * (a - c) + (b + d) * (b + d));
    }
    flux.push_back(rise(m_previous.data(), even, m_weight.data()));
    flux.push_back(rise(even, odd, m_weight.data()));
    m_previous.swap(m_odd);
}

} // namespace Sentio
