/*
 * Owns the input and spectrum buffers and the plan bound to them, so execute() can run repeatedly
 * without planning again.
 */
#include "features/RealFft.h"

#include "features/FftwPlanLock.h"

#include <fftw3.h>

namespace Sentio {

// m_bins is declared before m_spectrum and so is already set when it sizes that buffer.
RealFft::RealFft(std::size_t n)
    : m_bins(n / 2 + 1), m_input(fftwf_alloc_real(n)), m_spectrum(fftwf_alloc_real(2 * m_bins))
{
    FftwPlanLock lock;
    m_plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), m_input,
                                   reinterpret_cast<fftwf_complex*>(m_spectrum), FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    FftwPlanLock lock;
    fftwf_destroy_plan(m_plan);
    fftwf_free(m_input);
    fftwf_free(m_spectrum);
}

void RealFft::execute()
{
    fftwf_execute(m_plan);
}

} // namespace Sentio
