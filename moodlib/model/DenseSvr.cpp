#include "model/DenseSvr.h"

#include <libsvm/svm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Sentio {

namespace {

std::size_t supportVectors(const svm_model& model)
{
    return model.l > 0 ? static_cast<std::size_t>(model.l) : 0;
}

// Strictly ascending indices from 1 in every support vector: the order in
// which LIBSVM's sparse walk meets a dense row's values.
bool ascending(const svm_model& model)
{
    for (std::size_t i = 0; i < supportVectors(model); ++i) {
        int previous = 0;
        for (const svm_node* p = model.SV[i]; p->index != -1; ++p) {
            if (p->index <= previous)
                return false;
            previous = p->index;
        }
    }
    return true;
}

std::size_t highestIndex(const svm_model& model)
{
    int highest = 0;
    for (std::size_t i = 0; i < supportVectors(model); ++i)
        for (const svm_node* p = model.SV[i]; p->index != -1; ++p)
            highest = std::max(highest, p->index);
    return static_cast<std::size_t>(highest);
}

// Four doubles, GCC's vector extension: added lane by lane, never across
// lanes, so no sum is reordered.
typedef double Lanes __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;
constexpr std::size_t kVectors = 4; // sums held in registers: 4 AVX or 8 SSE

// On x86-64 also built for AVX2, chosen at load time on processors that have
// it; without FMA both builds give the same bits. ThreadSanitizer's build
// leaves it out: the load-time choice runs before the sanitizer is set up and
// crashes the program.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define ALSO_FOR_AVX2
#endif

// out[w] = sum over j < d, in order, of (x[j] - value j of support vector w)
// squared, for the block's kLanes * kVectors support vectors.
ALSO_FOR_AVX2 void squaredDistances(const double* block, const double* x, std::size_t d,
                                    double* out)
{
    Lanes sums[kVectors] = {};
    for (std::size_t j = 0; j < d; ++j) {
        const Lanes xj = {x[j], x[j], x[j], x[j]};
#pragma GCC unroll 4
        for (std::size_t v = 0; v < kVectors; ++v) {
            Lanes sv;
            std::memcpy(&sv, block + (j * kVectors + v) * kLanes, sizeof sv);
            const Lanes difference = xj - sv;
            sums[v] += difference * difference;
        }
    }
    std::memcpy(out, sums, sizeof sums);
}

} // namespace

bool DenseSvr::suits(const svm_model& model, std::size_t width)
{
    if (model.param.svm_type != EPSILON_SVR || model.param.kernel_type != RBF || !ascending(model))
        return false;
    // A model indexing past the records' width would widen every query row
    // to its highest index; LIBSVM's sparse rows serve it better.
    if (highestIndex(model) > width)
        return false;
    const std::size_t dimension = width;
    const std::size_t rows = (supportVectors(model) + kBlock - 1) / kBlock * kBlock;
    return dimension == 0 || rows <= kMaxValues / dimension;
}

DenseSvr::DenseSvr(const svm_model& model, std::size_t width)
    : m_dimension(std::max(width, highestIndex(model))), m_count(supportVectors(model)),
      m_gamma(model.param.gamma), m_rho(model.rho[0])
{
    const std::size_t blocks = (m_count + kBlock - 1) / kBlock;
    m_blocks.assign(blocks * m_dimension * kBlock, 0.0);
    for (std::size_t i = 0; i < m_count; ++i) {
        double* block = m_blocks.data() + i / kBlock * m_dimension * kBlock;
        for (const svm_node* p = model.SV[i]; p->index != -1; ++p)
            block[static_cast<std::size_t>(p->index - 1) * kBlock + i % kBlock] = p->value;
    }
    if (m_count > 0)
        m_coef.assign(model.sv_coef[0], model.sv_coef[0] + m_count);
}

std::vector<double> DenseSvr::predict(const double* rows, std::size_t count) const
{
    const std::size_t d = m_dimension;
    std::vector<double> sums(count, 0.0);
    // Block by block over all rows, so a block's values stay in the L1 cache;
    // each row's sum still takes the support vectors in LIBSVM's order.
    static_assert(kBlock == kLanes * kVectors, "a block is one call's support vectors");
    for (std::size_t start = 0; start < m_count; start += kBlock) {
        const double* block = m_blocks.data() + start / kBlock * d * kBlock;
        const std::size_t lanes = std::min(kBlock, m_count - start);
        for (std::size_t r = 0; r < count; ++r) {
            double distance[kBlock];
            squaredDistances(block, rows + r * d, d, distance);
            for (std::size_t w = 0; w < lanes; ++w)
                sums[r] += m_coef[start + w] * std::exp(-m_gamma * distance[w]);
        }
    }
    for (double& sum : sums)
        sum -= m_rho;
    return sums;
}

} // namespace Sentio
