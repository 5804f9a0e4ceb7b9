// Times 500 predictions of the shipped arousal tracking model on random
// normalized vectors of 68 values: LIBSVM's svm_predict on sparse rows
// against DenseSvr (its conversion of the model included, as each
// RegressionModel::predict call pays it), and prints the ratio and the
// largest difference between the two.
//
//   bench_predict [MODEL.svm] [repeats]
#include "model/DenseSvr.h"

#include <libsvm/svm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const char* path =
        argc > 1 ? argv[1] : AFFECTUNE_RESOURCES_DIR "/mer_data/arousal_tracking.svm";
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const std::size_t count = 500, width = 68;
    svm_model* model = svm_load_model(path);
    if (!model) {
        std::fprintf(stderr, "cannot load %s\n", path);
        return 1;
    }
    if (!Sentio::DenseSvr::suits(*model, width)) {
        std::fprintf(stderr, "%s is not an epsilon-SVR model with an RBF kernel\n", path);
        svm_free_and_destroy_model(&model);
        return 1;
    }

    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> dense(count * width);
    std::vector<svm_node> sparse(count * (width + 1));
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t j = 0; j < width; ++j) {
            dense[r * width + j] = unit(random);
            sparse[r * (width + 1) + j] = {int(j) + 1, dense[r * width + j]};
        }
        sparse[r * (width + 1) + width] = {-1, 0.0};
    }

    // The two paths take turns, so a busy machine slows both alike; best of each.
    std::vector<double> reference(count), fast;
    double libsvm = 1e300, ours = 1e300, conversion = 1e300;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        for (std::size_t r = 0; r < count; ++r)
            reference[r] = svm_predict(model, &sparse[r * (width + 1)]);
        libsvm = std::min(libsvm, millisecondsSince(start));

        start = Clock::now();
        const Sentio::DenseSvr svr(*model, width);
        conversion = std::min(conversion, millisecondsSince(start));
        fast = svr.predict(dense.data(), count);
        ours = std::min(ours, millisecondsSince(start));
    }

    double absolute = 0.0, relative = 0.0;
    for (std::size_t r = 0; r < count; ++r) {
        const double d = std::abs(fast[r] - reference[r]);
        absolute = std::max(absolute, d);
        relative = std::max(relative, d == 0.0 ? 0.0 : d / std::abs(reference[r]));
    }
    std::printf("model: %s, %d support vectors; %zu vectors of %zu values (best of %d runs)\n",
                path, model->l, count, width, repeats);
    std::printf("svm_predict, sparse rows:      %8.2f ms\n", libsvm);
    std::printf("DenseSvr, conversion included: %8.2f ms   (conversion alone %.2f ms)\n", ours,
                conversion);
    std::printf("ratio:                         %8.2f x\n", libsvm / ours);
    std::printf("largest difference: %.3g absolute, %.3g relative\n", absolute, relative);
    svm_free_and_destroy_model(&model);
    return 0;
}
