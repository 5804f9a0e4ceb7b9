#pragma once

#include <cstddef>
#include <vector>

struct svm_model;

namespace Sentio {

// An epsilon-SVR model with an RBF kernel evaluated on dense rows, many rows
// at a time. The support vectors are kept in blocks of kBlock, feature by
// feature, so each step works on a whole block in vector registers while every
// squared distance is still summed feature by feature in index order, as
// LIBSVM sums it: the predictions are svm_predict's, bit for bit. (The
// expanded ||x||^2 + ||sv||^2 - 2 x.sv form is no faster per value kept exact
// and is off by up to 2e-9 relative on predictions near 0.)
class DenseSvr
{
public:
    // True for the models it evaluates: epsilon-SVR, RBF kernel, support
    // vectors with strictly ascending indices from 1 up to `width` at most,
    // and a dense copy (for rows of `width` values) of at most kMaxValues values.
    static bool suits(const svm_model& model, std::size_t width);

    // `model` as suits() accepts it; it is copied and may be freed afterwards.
    DenseSvr(const svm_model& model, std::size_t width);

    // Values per row: the larger of `width` and the model's highest index.
    std::size_t dimension() const { return m_dimension; }

    // One prediction per row of `rows` (`count` rows of dimension() values,
    // row-major, value j at LIBSVM index j + 1), as svm_predict gives it.
    std::vector<double> predict(const double* rows, std::size_t count) const;

private:
    static constexpr std::size_t kBlock = 16;
    // 64 MB of doubles: models beyond it are left to LIBSVM's sparse rows.
    static constexpr std::size_t kMaxValues = std::size_t(1) << 23;

    std::size_t m_dimension = 0;
    std::size_t m_count = 0;
    // Support vector b * kBlock + w, value j at (b * m_dimension + j) * kBlock + w;
    // lanes past the last support vector hold zeros.
    std::vector<double> m_blocks;
    std::vector<double> m_coef;
    double m_gamma = 0.0;
    double m_rho = 0.0;
};

} // namespace Sentio
