/*
 * Trains RBF epsilon-SVR models with LIBSVM and predicts from them, normalizing values as they are
 * copied into rows. train() and predict() first call checkRecords(), which also brings the right
 * normalization table into memory; the steps after it index vectors and annotations without
 * testing them again. Rows, targets and predictions walk records, then vectors, in the same order,
 * and that order alone ties a number to its vector. Models used by predict() belong to ModelCache,
 * whereas train() frees the one it makes.
 */
#include "model/RegressionModel.h"

#include "model/DenseSvr.h"
#include "model/LibraryState.h"
#include "model/ModelCache.h"
#include "model/NormalizationTable.h"

#include <libsvm/svm.h>

#include <cstdio>

namespace Sentio {

namespace {

// Given to LIBSVM as its print function, to keep training progress off standard output.
void printNothing(const char*) {}

// The LIBSVM rows of a list of records: each vector's first k values,
// normalized, indices from 1, closed by index -1.
class Rows
{
public:
    Rows(const std::vector<song_data>& songs, std::size_t k)
    {
        for (const song_data& song : songs)
            for (const std::vector<double>& vector : song.vectors)
                add(vector, k);
    }
    // `vector` must hold at least k values, as checkRecords() ensures.
    void add(const std::vector<double>& vector, std::size_t k)
    {
        // One node more than the values, for the closing index -1. With k = 2 the row is {1, a},
        // {2, b}, {-1, 0}.
        std::vector<svm_node> row(k + 1);
        for (std::size_t i = 0; i < k; ++i)
            row[i] = {static_cast<int>(i) + 1, NormalizationTable::normalize(vector[i], i)};
        row[k] = {-1, 0.0};
        m_rows.push_back(std::move(row));
        // Growing m_rows moves the inner vectors, and a moved vector keeps its heap buffer, so
        // pointers stored earlier stay good. A copy of this object would still point into the
        // original's rows.
        m_pointers.push_back(m_rows.back().data());
    }
    svm_node** pointers() { return m_pointers.data(); }
    std::size_t size() const { return m_rows.size(); }

private:
    std::vector<std::vector<svm_node>> m_rows;
    std::vector<svm_node*> m_pointers;
};

svm_parameter fixedParameters(std::size_t k)
{
    svm_parameter p{};
    p.svm_type = EPSILON_SVR;
    p.kernel_type = RBF;
    p.degree = 3;
    // Gamma shrinks as features are added, so squared distances summed over more positions keep a
    // similar scale: k = 20 gives 0.05.
    p.gamma = 1.0 / static_cast<double>(k);
    p.coef0 = 0;
    p.cache_size = 100;
    p.eps = 0.001;
    p.C = 1;
    p.nr_weight = 0;
    // Null with nr_weight 0, so svm_destroy_param() has nothing to free.
    p.weight_label = nullptr;
    p.weight = nullptr;
    p.nu = 0.5;
    p.p = 0.1;
    p.shrinking = 1;
    p.probability = 0;
    return p;
}

// Empty string when the records can be turned into rows of k values.
std::string checkRecords(const std::vector<song_data>& songs, bool needTargets)
{
    // The order matters: front() needs a record, and the cast to an unsigned size needs a positive
    // count.
    if (songs.empty())
        return "no records";
    if (songs.front().nFeatures <= 0)
        return "the first record has no features";
    const std::size_t k = static_cast<std::size_t>(songs.front().nFeatures);
    for (const song_data& song : songs) {
        // Records without vectors need no annotation, since they add no row and no target.
        if (needTargets && !song.vectors.empty() && song.annotations.empty())
            return "a record without annotations: " + song.song;
        for (const std::vector<double>& vector : song.vectors)
            if (vector.size() < k)
                return "a vector shorter than the first record's: " + song.song;
    }
    // May replace the table in memory with the one from the file. The first record's kind decides
    // for the whole list.
    if (!NormalizationTable::ensureFor(songs.front().windowed))
        return "no normalization table for these records";
    return std::string();
}

// One prediction per vector of the records, in order: dense rows for the
// models DenseSvr evaluates (the same values, many times faster), LIBSVM's
// own sparse rows for any other.
std::vector<double> predictAll(const svm_model& model, const DenseSvr* dense,
                               const std::vector<song_data>& songs, std::size_t k)
{
    if (!dense) {
        std::vector<double> values;
        for (const song_data& song : songs) {
            for (const std::vector<double>& vector : song.vectors) {
                // Starts with no records and takes a single row, because svm_predict() evaluates
                // one at a time.
                Rows row({}, k);
                row.add(vector, k);
                values.push_back(svm_predict(&model, row.pointers()[0]));
            }
        }
        return values;
    }
    const std::size_t d = dense->dimension();
    std::vector<double> rows;
    for (const song_data& song : songs) {
        for (const std::vector<double>& vector : song.vectors) {
            rows.resize(rows.size() + d, 0.0); // indices past k are absent, so 0
            // Taken after the resize, which may reallocate the buffer and invalidate earlier
            // pointers.
            double* row = rows.data() + rows.size() - d;
            for (std::size_t i = 0; i < k; ++i)
                row[i] = NormalizationTable::normalize(vector[i], i);
        }
    }
    return dense->predict(rows.data(), rows.size() / d); // d >= k > 0
}

// Repeats a record's first annotation for each of its vectors, matching the order of Rows: 3
// vectors annotated 0.7 give 0.7 three times.
std::vector<double> targets(const std::vector<song_data>& songs)
{
    std::vector<double> y;
    for (const song_data& song : songs)
        for (std::size_t v = 0; v < song.vectors.size(); ++v)
            y.push_back(song.annotations.front());
    return y;
}

} // namespace

int RegressionModel::train(const std::string& modelFile, const std::vector<song_data>& songs)
{
    LibraryState& state = LibraryState::instance();
    state.debug("MoodExtractor::TrainRegressionModel(): creating svm_problem struct...");
    const std::string problem = checkRecords(songs, true);
    if (!problem.empty()) {
        state.debug("MoodExtractor::TrainRegressionModel(): cannot train: " + problem);
        return -1;
    }
    const std::size_t k = static_cast<std::size_t>(songs.front().nFeatures);
    // The trained model's support vectors point into these rows rather than copies, so they must
    // outlive svm_save_model() and the freeing of the model.
    Rows rows(songs, k);
    std::vector<double> y = targets(songs);
    svm_problem prob{};
    prob.l = static_cast<int>(rows.size());
    prob.y = y.data();
    prob.x = rows.pointers();
    svm_parameter param = fixedParameters(k);
    // Returns null when the parameters are acceptable, otherwise a message.
    if (const char* message = svm_check_parameter(&prob, &param)) {
        std::printf("libSVM Error: %s\n", message);
        std::fflush(stdout);
        return -1;
    }
    svm_set_print_string_function(&printNothing);
    state.debug("MoodExtractor::TrainRegressionModel(): training model...");
    svm_model* model = svm_train(&prob, &param);
    state.debug("MoodExtractor::TrainRegressionModel(): saving model to " + modelFile);
    // Dropped explicitly, because a rewrite of equal size within one tick of the file's timestamp
    // could leave the stamp unchanged and the old model in use.
    ModelCache::instance().forget(modelFile);
    const bool saved = svm_save_model(modelFile.c_str(), model) == 0;
    svm_free_and_destroy_model(&model);
    svm_destroy_param(&param);
    if (!saved) {
        state.debug("MoodExtractor::TrainRegressionModel(): could not save " + modelFile);
        return -1;
    }
    return 1;
}

int RegressionModel::predict(const std::string& modelFile, const std::vector<song_data>& songs,
                             std::vector<double>& predictions)
{
    LibraryState& state = LibraryState::instance();
    // No records is a success with nothing appended, while train() refuses an empty list.
    if (songs.empty())
        return 1;
    const std::string problem = checkRecords(songs, false);
    if (!problem.empty()) {
        state.debug("MoodExtractor::PredictSongValue(): cannot predict: " + problem);
        return -1;
    }
    state.debug("MoodExtractor::PredictSongValue(): loading model...");
    ModelCache& cache = ModelCache::instance();
    const svm_model* model = cache.model(modelFile);
    if (!model) {
        state.debug("MoodExtractor::PredictSongValue(): cannot load model " + modelFile);
        return -1;
    }
    const std::size_t k = static_cast<std::size_t>(songs.front().nFeatures);
    // All values are computed before the first is appended, so the failure returns above leave
    // `predictions` as it was. A null dense form makes predictAll() fall back to sparse rows.
    const std::vector<double> values = predictAll(*model, cache.dense(modelFile, k), songs, k);
    // Runs across records: with 2 vectors in the first, the second record starts at values[2].
    std::size_t next = 0;
    for (const song_data& song : songs) {
        for (std::size_t v = 0; v < song.vectors.size(); ++v) {
            state.messageBuffer << "MoodExtractor::PredictSongValue(): prediction = "
                                << values[next] << " (" << song.song << ")";
            state.debugBuffer();
            predictions.push_back(values[next++]);
        }
    }
    return 1;
}

} // namespace Sentio
