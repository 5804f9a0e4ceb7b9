/*
 * Compares DenseSvr, which predicts from full rows of doubles, with LIBSVM's own svm_predict,
 * which walks sparse index/value rows. Models come from training on random rows, from hand-filled
 * svm_model structs and from shipped files; worstDifference() runs both predictors on the same
 * vectors and returns the largest relative gap, which may be 1e-9 at most. Other tests check which
 * models suits() accepts, and that RegressionModel::predict gives LIBSVM's values for models of
 * either sort. LIBSVM models here borrow memory from the helper objects, so a helper has to
 * outlive the use of its model.
 */
#include "model/DenseSvr.h"
#include "model/LibraryState.h"
#include "model/RegressionModel.h"

#include <QTemporaryDir>
#include <QtTest>

#include <libsvm/svm.h>

#include <cmath>
#include <random>

using Sentio::DenseSvr;
using Sentio::song_data;

namespace {

using Matrix = std::vector<std::vector<double>>;

// Values in [0, 1], about a fifth of them exactly 0 so sparse rows skip them.
Matrix randomVectors(std::size_t count, std::size_t width, unsigned seed, double zeros = 0.2)
{
    // A fixed seed makes a run repeatable. With `zeros` at 0.0 the comparison below never holds,
    // so each value is a plain draw.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Matrix vectors(count, std::vector<double>(width));
    for (std::vector<double>& v : vectors)
        for (double& x : v)
            x = unit(random) < zeros ? 0.0 : unit(random);
    return vectors;
}

// LIBSVM rows owning their nodes; zeros are left out, as LIBSVM's files do.
class SparseRows
{
public:
    explicit SparseRows(const Matrix& vectors)
    {
        for (const std::vector<double>& v : vectors) {
            std::vector<svm_node> row;
            // LIBSVM counts indices from 1 and ends a row with index -1. The vector {0.5, 0, 0.2}
            // becomes (1, 0.5), (3, 0.2), (-1, 0).
            for (std::size_t j = 0; j < v.size(); ++j)
                if (v[j] != 0.0)
                    row.push_back({int(j) + 1, v[j]});
            row.push_back({-1, 0.0});
            m_rows.push_back(std::move(row));
            // The pointer is taken after the move into m_rows. When m_rows grows later, its inner
            // vectors are moved and keep their heap buffers, so the stored pointers stay valid.
            m_pointers.push_back(m_rows.back().data());
        }
    }
    svm_node** pointers() { return m_pointers.data(); }
    svm_node* operator[](std::size_t i) { return m_pointers[i]; }

private:
    std::vector<std::vector<svm_node>> m_rows;
    std::vector<svm_node*> m_pointers;
};

// A model trained on random rows; its support vectors point into the rows.
class Trained
{
public:
    // Needs a width of at least 3, because the targets read v[0], v[1] and v[2]. m_vectors has to
    // be declared before m_rows, which is built from it.
    Trained(int svmType, int kernel, std::size_t width, unsigned seed)
        : m_vectors(randomVectors(300, width, seed)), m_rows(m_vectors)
    {
        for (const std::vector<double>& v : m_vectors)
            m_targets.push_back(std::sin(3.0 * v[0]) + v[1] * v[2] - 0.5 * v[width - 1]);
        svm_problem problem{};
        problem.l = int(m_vectors.size());
        // The problem only borrows the targets and rows. Changing the targets further down is fine
        // because it happens in place, before svm_train reads them.
        problem.y = m_targets.data();
        problem.x = m_rows.pointers();
        svm_parameter p{};
        p.svm_type = svmType;
        p.kernel_type = kernel;
        p.degree = 3;
        p.gamma = 2.0 / double(width);
        p.cache_size = 50;
        p.eps = 0.001;
        p.C = 4;
        p.nu = 0.5;
        p.p = 0.05;
        p.shrinking = 1;
        // Classification needs class labels, so the real-valued targets are cut at 0.5 into 1 and
        // -1.
        if (svmType == C_SVC)
            for (double& t : m_targets)
                t = t > 0.5 ? 1 : -1;
        model = svm_train(&problem, &p);
    }
    // A copy would hold the same model pointer and free it a second time.
    Trained(const Trained&) = delete;
    Trained& operator=(const Trained&) = delete;
    // Runs before the members are destroyed, so the rows that the support vectors point into still
    // exist while the model is freed.
    ~Trained() { svm_free_and_destroy_model(&model); }

    svm_model* model = nullptr;

private:
    Matrix m_vectors;
    SparseRows m_rows;
    std::vector<double> m_targets;
};

// A model put together by hand: any number of support vectors, any indices.
class HandModel
{
public:
    HandModel(std::vector<std::vector<svm_node>> vectors, std::vector<double> coef, double rho)
        : m_vectors(std::move(vectors)), m_coef(std::move(coef)), m_rho(rho)
    {
        for (std::vector<svm_node>& v : m_vectors) {
            // The end marker goes in before data() is taken, since push_back may move the buffer.
            // Callers therefore pass rows without a marker.
            v.push_back({-1, 0.0});
            m_pointers.push_back(v.data());
        }
        // sv_coef holds nr_class - 1 rows, and nr_class is 2 for regression, so one row is enough.
        m_coefRows[0] = m_coef.data();
        model.param.svm_type = EPSILON_SVR;
        model.param.kernel_type = RBF;
        model.param.gamma = 0.3;
        model.nr_class = 2;
        model.l = int(m_vectors.size());
        model.SV = m_pointers.data();
        model.sv_coef = m_coefRows;
        model.rho = &m_rho;
    }
    // The model points at this object's own m_rho and m_coefRows, so a copied model would refer to
    // the source object.
    HandModel(const HandModel&) = delete;
    HandModel& operator=(const HandModel&) = delete;
    svm_model model{};

private:
    std::vector<std::vector<svm_node>> m_vectors;
    std::vector<svm_node*> m_pointers;
    std::vector<double> m_coef;
    double* m_coefRows[1] = {};
    double m_rho;
};

double relativeDifference(double value, double reference)
{
    // Covers two zeros, which would otherwise divide 0 by 0. A nonzero value against a zero
    // reference comes out as infinity and fails the limit.
    if (value == reference)
        return 0.0;
    return std::abs(value - reference) / std::abs(reference);
}

// The largest relative difference between DenseSvr and svm_predict over the
// vectors, each passed to both with `width` values.
double worstDifference(const svm_model& model, const Matrix& vectors, std::size_t width)
{
    const DenseSvr dense(model, width);
    const std::size_t d = dense.dimension();
    // Rows are d values apart, d being the dimension DenseSvr chose, which must not be less than a
    // vector's length. Places past the vector stay 0, and that equals an index left out of a
    // LIBSVM row. With vectors of 3 and d = 5, row 2 starts at value 10 and its last two values
    // are 0.
    std::vector<double> rows(vectors.size() * d, 0.0);
    for (std::size_t r = 0; r < vectors.size(); ++r)
        std::copy(vectors[r].begin(), vectors[r].end(), rows.begin() + long(r * d));
    const std::vector<double> values = dense.predict(rows.data(), vectors.size());
    SparseRows sparse(vectors);
    double worst = 0.0;
    for (std::size_t r = 0; r < vectors.size(); ++r)
        worst = std::max(worst, relativeDifference(values[r], svm_predict(&model, sparse[r])));
    return worst;
}

// Keeps zeros and adds no end marker; HandModel appends that itself.
std::vector<svm_node> nodes(const std::vector<double>& values)
{
    std::vector<svm_node> row;
    for (std::size_t j = 0; j < values.size(); ++j)
        row.push_back({int(j) + 1, values[j]});
    return row;
}

} // namespace

class TestDenseSvr : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::string file(const char* name) const
    {
        return m_dir.filePath(QLatin1String(name)).toStdString();
    }

    // A windowed record of `vectors`, every value its own normalized value
    // (the table maps [0, 1] onto itself).
    static song_data identityRecord(const Matrix& vectors)
    {
        // Writes the process-wide table that RegressionModel normalizes with. With minimum 0 and
        // maximum 1, (x - 0) / (1 - 0) is x, so the raw vectors can also be given to svm_predict.
        // The 16 entries have to cover the widest record, which is 8 here.
        Sentio::LibraryState& state = Sentio::LibraryState::instance();
        state.featureMin.assign(16, 0.0);
        state.featureMax.assign(16, 1.0);
        // Set to the same value as the record's `windowed` below, so that the table counts as the
        // one for this kind of record.
        state.tableKind = 1;
        song_data r;
        r.song = "random";
        r.windowed = 1;
        r.nFeatures = int(vectors.front().size());
        r.vectors = vectors;
        return r;
    }

private slots:
    void initTestCase()
    {
        Sentio::LibraryState::instance().debugEnabled = false;
        // svm_train reports its progress through this function; an empty one keeps the test log
        // readable.
        svm_set_print_string_function([](const char*) {});
    }

    void matchesLibsvmOnATrainedModel()
    {
        const std::size_t width = 12;
        Trained trained(EPSILON_SVR, RBF, width, 1);
        // Makes sure the comparison runs over many support vectors and not over a nearly empty
        // model.
        QVERIFY(trained.model->l > 50);
        QVERIFY(DenseSvr::suits(*trained.model, width));
        // The queries use another seed than the training rows, so they are not the support vectors
        // themselves.
        const double worst = worstDifference(*trained.model, randomVectors(1000, width, 2), width);
        QVERIFY2(worst <= 1e-9, qPrintable(QString::number(worst)));
    }

    // Every fill of the last block of support vectors, and none at all.
    void matchesLibsvmForAnyNumberOfSupportVectors()
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<double> coef(-1.0, 1.0);
        // With l = 0 the kernel sum is empty and both predictors must return -rho, here -0.25.
        for (std::size_t l = 0; l <= 17; ++l) {
            std::vector<std::vector<svm_node>> vectors;
            std::vector<double> coefs;
            for (const std::vector<double>& v : randomVectors(l, 5, unsigned(10 + l), 0.0)) {
                vectors.push_back(nodes(v));
                coefs.push_back(coef(random));
            }
            const HandModel hand(vectors, coefs, 0.25);
            const double worst = worstDifference(hand.model, randomVectors(50, 5, 4), 5);
            QVERIFY2(worst <= 1e-9, qPrintable(QStringLiteral("%1 SVs: %2").arg(l).arg(worst)));
        }
    }

    void matchesLibsvmOnTheShippedTrackingModels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("arousal") << QStringLiteral("arousal_tracking.svm");
        QTest::newRow("valence") << QStringLiteral("valence_tracking.svm");
    }
    void matchesLibsvmOnTheShippedTrackingModels()
    {
        QFETCH(QString, name);
        const std::string path = AFFECTUNE_RESOURCES_DIR "/mer_data/" + name.toStdString();
        svm_model* model = svm_load_model(path.c_str());
        QVERIFY(model);
        // Both results are collected and the model freed before anything is checked, because a
        // failing QVERIFY returns from the function at once.
        const bool suits = DenseSvr::suits(*model, 68);
        const double worst = worstDifference(*model, randomVectors(300, 68, 5, 0.0), 68);
        svm_free_and_destroy_model(&model);
        QVERIFY(suits);
        QVERIFY2(worst <= 1e-9, qPrintable(QString::number(worst)));
    }

    void onlyEpsilonSvrWithAnRbfKernel()
    {
        const std::size_t width = 6;
        // The temporary Trained lives until the end of the full expression, so its model is still
        // valid while suits() reads it.
        QVERIFY(DenseSvr::suits(*Trained(EPSILON_SVR, RBF, width, 6).model, width));
        QVERIFY(!DenseSvr::suits(*Trained(NU_SVR, RBF, width, 6).model, width));
        QVERIFY(!DenseSvr::suits(*Trained(EPSILON_SVR, LINEAR, width, 6).model, width));
        QVERIFY(!DenseSvr::suits(*Trained(EPSILON_SVR, POLY, width, 6).model, width));
        QVERIFY(!DenseSvr::suits(*Trained(C_SVC, RBF, width, 6).model, width));
    }

    void indicesADenseRowCannotHoldAreLeftToLibsvm()
    {
        // One support vector with nodes at indices 1 and 3. Index i belongs in column i - 1 of a
        // dense row, so three columns hold it and two do not.
        const HandModel ascending({{{1, 0.5}, {3, 0.2}}}, {1.0}, 0.0);
        QVERIFY(DenseSvr::suits(ascending.model, 3));
        // Indices past the rows' width would widen every query row.
        QVERIFY(!DenseSvr::suits(ascending.model, 2));
        // LIBSVM's kernel walks two rows in step and relies on rising indices. For a falling or
        // repeated index its result differs from what dense columns would give, so such models are
        // refused.
        const HandModel descending({{{3, 0.2}, {1, 0.5}}}, {1.0}, 0.0);
        QVERIFY(!DenseSvr::suits(descending.model, 3));
        const HandModel repeated({{{2, 0.2}, {2, 0.5}}}, {1.0}, 0.0);
        QVERIFY(!DenseSvr::suits(repeated.model, 3));
        // Indices start at 1 in a dense row, which leaves no column for index 0.
        const HandModel zero({{{0, 0.2}, {1, 0.5}}}, {1.0}, 0.0);
        QVERIFY(!DenseSvr::suits(zero.model, 3));
        // One node at index 2097152 would call for a row of over two million values.
        const HandModel huge({{{1 << 21, 0.2}}}, {1.0}, 0.0);
        QVERIFY(!DenseSvr::suits(huge.model, 3));
    }

    // Through RegressionModel: records narrower and wider than the model's
    // support vectors, and a model it must leave to svm_predict.
    void predictionsAreLibsvms_data()
    {
        QTest::addColumn<int>("kernel");
        QTest::addColumn<int>("width");
        QTest::newRow("rbf, records as wide") << int(RBF) << 5;
        QTest::newRow("rbf, narrower records") << int(RBF) << 3;
        QTest::newRow("rbf, wider records") << int(RBF) << 8;
        QTest::newRow("linear") << int(LINEAR) << 5;
    }
    void predictionsAreLibsvms()
    {
        QFETCH(int, kernel);
        QFETCH(int, width);
        const std::string path = file("model.svm");
        {
            // The model is trained on vectors of width 5 whatever the record's width, and the
            // block frees it once it is saved. Only the file is used from here on.
            Trained trained(EPSILON_SVR, kernel, 5, 7);
            QCOMPARE(svm_save_model(path.c_str(), trained.model), 0);
        }
        const Matrix vectors = randomVectors(200, std::size_t(width), 8);
        // The 42.0 shows that predict appends: 200 vectors give 201 values, and vector r has its
        // prediction at r + 1.
        std::vector<double> predictions = {42.0};
        QCOMPARE(Sentio::RegressionModel::predict(path, {identityRecord(vectors)}, predictions), 1);
        QCOMPARE(predictions.size(), vectors.size() + 1);
        QCOMPARE(predictions[0], 42.0);

        // The reference is the model read back from the same file, so both sides start from the
        // same stored numbers.
        svm_model* model = svm_load_model(path.c_str());
        QVERIFY(model);
        SparseRows rows(vectors);
        double worst = 0.0;
        for (std::size_t r = 0; r < vectors.size(); ++r)
            worst = std::max(worst,
                             relativeDifference(predictions[r + 1], svm_predict(model, rows[r])));
        svm_free_and_destroy_model(&model);
        QVERIFY2(worst <= 1e-9, qPrintable(QString::number(worst)));
    }
};

QTEST_GUILESS_MAIN(TestDenseSvr)
#include "tst_densesvr.moc"
