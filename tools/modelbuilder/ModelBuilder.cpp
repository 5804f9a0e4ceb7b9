/*
 * Runs the model build from manifests to installed files and report. run loads the training clips
 * and the outside checks, has evaluate score each selected recipe on both axes, and picks the best
 * recipe per axis by AxisResult::choice. writeFactoryModels and writeTrackingModels then train on
 * the chosen recipes' clips, write below ./resources/mer_data and copy the results to the target
 * folder through install. m_training and m_checks are filled once at the start of run, and the
 * other methods depend on them. Feature records come from m_store, either one for the whole clip
 * or one with a vector per window.
 */
#include "ModelBuilder.h"

#include "ModelReport.h"
#include "MoodExtractor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace fs = std::filesystem;
using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

const std::string kTable = "resources/mer_data/norm.dat";
const std::string kTrackingTable = "resources/mer_data/norm_tracking.dat";

// VGMIDI labels are signs (+-1), not intensities: halved, they say "clearly on
// this side" without claiming the plane's edge. The designed labels are graded
// intensities on the plane already (within +-0.95) and are taken as they are.
double targetScale(const Clip& clip)
{
    return clip.source == "vgmidi" ? 0.5 : 1.0;
}

// Gives the training target on one axis, or nothing for an unlabelled clip. A vgmidi label of -1
// becomes -0.5, while a generated label of -0.7 stays as it is. Training code must take targets
// from here, not from the Clip fields, or the two scales would mix.
std::optional<double> label(const Clip& clip, bool arousal)
{
    const std::optional<double>& v = arousal ? clip.arousal : clip.valence;
    if (!v)
        return std::nullopt;
    return *v * targetScale(clip);
}

// An empty list gives 0 instead of 0/0, which matters when no resampled model could be trained.
double mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

std::string fixed(double v, int digits = 2)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << v;
    return out.str();
}

// The real recordings' spread must reach this share of the spread in
// cross-validation, with at least kMinSideShare of them on either side of
// zero, and an sd of at least kMinSpread: a model whose predictions hardly
// move in cross-validation would otherwise pass the ratio by hardly moving.
const double kMinSpreadRatio = 0.8;
const double kMinSideShare = 0.1;
const double kMinSpread = 0.05;

} // namespace

// An sd of 0 in cross-validation makes the quotient infinite or NaN. Both become 0, so such a
// recipe fails the ratio test instead of passing it with an endless ratio. With sds of 0.18 and
// 0.20 the ratio is 0.9.
double AxisResult::spreadRatio() const
{
    const double ratio = outside.real.sd / cv.sd;
    return std::isfinite(ratio) ? ratio : 0.0;
}

bool AxisResult::spreadsOnRealMusic() const
{
    // With no real recordings the answer is false, so the penalty in choice then falls on all
    // recipes alike. With 40 recordings, at least 4 must lie on each side of zero.
    const int all = outside.realAbove + outside.realBelow;
    return all > 0 && spreadRatio() >= kMinSpreadRatio && outside.real.sd >= kMinSpread &&
           outside.realAbove >= kMinSideShare * all && outside.realBelow >= kMinSideShare * all;
}

double AxisResult::choice(bool arousal) const
{
    // The isovat-dev ranking and the axis's invariance check on music the
    // models never saw, weighed alike, for the recipes whose predictions
    // spread on real music; cross-validation only breaks ties.
    const Moves& check = arousal ? outside.intenser : outside.modes;
    // For example, an isovat share of 0.8 and a check share of 0.9 give 0.85. With a
    // cross-validated r of 0.6 the score is 0.8506, or -0.1494 if the predictions do not spread.
    // The factor 0.001 keeps r too small to outweigh a real difference in the shares.
    const double outsideScore = (outside.isovat.pairShare() + check.share()) / 2.0;
    return outsideScore - (spreadsOnRealMusic() ? 0.0 : 1.0) + 0.001 * cv.r;
}

// The initialisers read m_options, as options has been moved from by then. This relies on
// m_options being declared before the other members. The resources path is made absolute against
// the folder that is current at construction.
ModelBuilder::ModelBuilder(BuildOptions options)
    : m_options(std::move(options)),
      m_resourcesOut(fs::absolute(m_options.resources).string()),
      m_store(m_options.work + "/cache")
{
}

int ModelBuilder::run()
{
    MoodExtractor::setDebug(false);
    fs::create_directories("resources/mer_data");
    for (const std::string& manifest : m_options.manifests)
        for (Clip& clip : Manifest::read(manifest))
            m_training.push_back(std::move(clip));
    // m_checks is optional because it can only be built once the manifests are known. The
    // evaluation manifest is required, since read throws if it cannot be opened. The real and
    // modes manifests may be left out and then count as empty lists.
    m_checks.emplace(m_store, Manifest::read(m_options.evaluation),
                     m_options.real.empty() ? std::vector<Clip>() : Manifest::read(m_options.real),
                     m_options.modes.empty() ? std::vector<Clip>() : Manifest::read(m_options.modes));

    // A recipe is a filter over m_training, so one clip can belong to several recipes. Where the
    // manifest has no program column, extra returns an empty string and the piano recipe takes
    // none of its clips.
    const std::vector<Recipe> recipes = {
        {"vgmidi-piano", "VGMIDI phrases, piano renders only",
         [](const Clip& c) { return c.source == "vgmidi" && c.extra("program") == "0"; }},
        {"vgmidi", "VGMIDI phrases, every program", [](const Clip& c) { return c.source == "vgmidi"; }},
        {"generated", "designed clips only", [](const Clip& c) { return c.source == "generated"; }},
        {"vgmidi+generated", "VGMIDI phrases (every program) and designed clips",
         [](const Clip& c) { return c.source == "vgmidi" || c.source == "generated"; }},
        {"produced", "designed clips in produced arrangements and masters",
         [](const Clip& c) { return c.source == "produced"; }},
        {"produced+generated", "produced and plain designed clips",
         [](const Clip& c) { return c.source == "produced" || c.source == "generated"; }},
        {"produced+vgmidi", "produced clips and VGMIDI phrases (every program)",
         [](const Clip& c) { return c.source == "produced" || c.source == "vgmidi"; }},
    };
    std::vector<RecipeResult> results;
    for (const Recipe& recipe : recipes) {
        const auto& only = m_options.recipes;
        if (!only.empty() && std::find(only.begin(), only.end(), recipe.name) == only.end())
            continue;
        results.push_back(evaluate(recipe));
        std::cout << m_log.str() << std::flush;
        // Empties the log, so that the next recipe does not print these lines again.
        m_log.str(std::string());
    }
    // These point into results, so they are set only after the loop that grows it: a push_back may
    // move the elements.
    const RecipeResult* arousal = nullptr;
    const RecipeResult* valence = nullptr;
    for (const RecipeResult& r : results) {
        // A recipe without usable clips on an axis cannot win it. The comparison is strict, so on
        // an equal score the recipe listed first stays. The two axes may end up with different
        // recipes.
        if (r.arousal.clips > 0 && (!arousal || r.arousal.choice(true) > arousal->arousal.choice(true)))
            arousal = &r;
        if (r.valence.clips > 0 && (!valence || r.valence.choice(false) > valence->valence.choice(false)))
            valence = &r;
    }
    if (!arousal || !valence) {
        std::cerr << "no recipe has clips for both axes: check the manifests and --recipe\n";
        return 1;
    }
    std::cout << "chosen: arousal " << arousal->recipe.name << ", valence " << valence->recipe.name << "\n";

    TrackingResult tracking;
    // The tracking models are trained only if the factory models were written and installed.
    if (!writeFactoryModels(arousal->recipe, valence->recipe) ||
        !writeTrackingModels(arousal->recipe, valence->recipe, tracking)) {
        std::cerr << "training the factory models failed\n";
        return 1;
    }
    AxisResult baselineArousal, baselineValence;
    // The baselines have no trained model, so only their outside figures are filled and cv keeps
    // its defaults.
    baselineArousal.outside = m_checks->levelBaseline('A');
    baselineValence.outside = m_checks->levelBaseline('V');
    ModelReport report{results,  *arousal,         *valence,        tracking, baselineArousal,
                       baselineValence, m_training, *m_checks, m_options};
    report.write(m_options.report);
    std::cout << "report written to " << m_options.report << "\n";
    return 0;
}

std::vector<Example> ModelBuilder::examples(const Recipe& recipe, bool arousal)
{
    // The recipe and the label are checked before the store is asked, so no record is fetched for
    // a clip that would be dropped. A clip for which the store has no record is left out without
    // an error.
    std::vector<Example> out;
    for (const Clip& clip : m_training) {
        const std::optional<double> target = label(clip, arousal);
        if (!recipe.takes(clip) || !target)
            continue;
        if (std::optional<song_data> record = m_store.whole(clip))
            out.push_back({std::move(*record), *target, clip.group});
    }
    return out;
}

RecipeResult ModelBuilder::evaluate(const Recipe& recipe)
{
    RecipeResult result{recipe, 0, {}, {}};
    const std::string model = m_options.work + "/evaluation.svm";
    for (bool arousal : {true, false}) {
        const std::vector<Example> ex = examples(recipe, arousal);
        AxisResult& out = arousal ? result.arousal : result.valence;
        out.clips = static_cast<int>(ex.size());
        // This is the larger of the two axis counts, not the number of distinct clips: 100 clips
        // for arousal and 80 for valence give 100.
        result.clips = std::max(result.clips, out.clips);
        if (ex.empty())
            continue;
        std::vector<double> truth;
        // truth follows the order of ex, so that score can pair each prediction with its target.
        for (const Example& e : ex)
            truth.push_back(e.target);
        const char axis = arousal ? 'A' : 'V';
        out.cv = Evaluation::score(Evaluation::crossValidate(ex, m_options.folds, model), truth);
        out.isovat = resampledIsovat(ex, axis);
        // Trains on all examples, and must come after crossValidate, which is given the same model
        // path: measure below has to read the full model, not one of a fold.
        Evaluation::train(ex, model);
        out.outside = m_checks->measure(model, axis, false);
        const Ranking& rank = out.outside.isovat;
        m_log << recipe.name << (arousal ? " arousal" : " valence") << ": " << ex.size()
              << " clips, CV r " << fixed(out.cv.r) << " sd " << fixed(out.cv.sd) << ", isovat pairs "
              << rank.pairsRight << "/" << rank.pairs << " (resampled " << fixed(out.isovat.mean, 1)
              << " +- " << fixed(out.isovat.sd, 1) << "), real sd " << fixed(out.outside.real.sd)
              << " (" << out.outside.realBelow << " below 0, " << out.outside.realAbove
              << " above), intenser " << out.outside.intenser.right << "/" << out.outside.intenser.all
              << ", modes " << out.outside.modes.right << "/" << out.outside.modes.all << "\n";
    }
    return result;
}

// Retrained on random 80 % of the groups, the models show how far the
// isovat-dev figure moves with the sample of training clips alone.
Resampled ModelBuilder::resampledIsovat(const std::vector<Example>& examples, char axis)
{
    // Whole groups are drawn, not single clips, so related clips stay or go together. The test
    // against the last entry only saves memory on runs of equal names. The sort and unique below
    // remove the other duplicates and make the starting order independent of the manifest order.
    std::vector<std::string> groups;
    for (const Example& e : examples)
        if (groups.empty() || groups.back() != e.group)
            groups.push_back(e.group);
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    // The fixed seed gives the same draws on each build with the same groups and standard library,
    // so recipes and rebuilds can be compared.
    std::mt19937 random(4242);
    const std::string model = m_options.work + "/resampled.svm";
    std::vector<double> pairs;
    for (int run = 0; run < m_options.resamples; ++run) {
        std::shuffle(groups.begin(), groups.end(), random);
        // Takes 80 % of the groups, rounded up: 10 groups keep 8, 7 keep 6, and a single group
        // keeps itself.
        const std::set<std::string> kept(groups.begin(), groups.begin() + (groups.size() * 4 + 4) / 5);
        std::vector<Example> sample;
        for (const Example& e : examples)
            if (kept.count(e.group))
                sample.push_back(e);
        // A retraining that fails adds no value, so runs can be lower than the number of resamples
        // asked for.
        if (Evaluation::train(sample, model))
            pairs.push_back(m_checks->isovat(model, axis).pairsRight);
    }
    Resampled r;
    r.runs = static_cast<int>(pairs.size());
    r.mean = mean(pairs);
    for (double p : pairs)
        r.sd += (p - r.mean) * (p - r.mean);
    // Until here r.sd holds the sum of squared deviations. Dividing by n - 1 needs two runs, so
    // with fewer the sd is 0.
    r.sd = pairs.size() > 1 ? std::sqrt(r.sd / static_cast<double>(pairs.size() - 1)) : 0.0;
    return r;
}

bool ModelBuilder::writeFactoryModels(const Recipe& arousalRecipe, const Recipe& valenceRecipe)
{
    // One table serves both models, so it is computed over the clips of both.
    std::vector<song_data> all, arousalRecords, valenceRecords;
    std::vector<double> arousal, valence;
    for (const Clip& clip : m_training) {
        const bool forArousal = arousalRecipe.takes(clip) && label(clip, true);
        const bool forValence = valenceRecipe.takes(clip) && label(clip, false);
        if (!forArousal && !forValence)
            continue;
        // The clip is fetched once even if both recipes take it, and it enters the table's list
        // once, so shared clips do not weigh double there.
        std::optional<song_data> record = m_store.whole(clip);
        if (!record)
            continue;
        if (forArousal) {
            arousalRecords.push_back(*record);
            arousal.push_back(*label(clip, true));
        }
        if (forValence) {
            valenceRecords.push_back(*record);
            valence.push_back(*label(clip, false));
        }
        // The record is moved only here, after the copies for the two axes have been taken.
        all.push_back(std::move(*record));
    }
    // The order of this chain matters: the table comes first, then both models, and files are
    // copied only when all three steps have returned 1. Each model is installed under two names,
    // the default and the one in use.
    const std::string dir = "resources/mer_data/";
    return MoodExtractor::NormalizeFeatures(all, true) == 1 &&
           MoodExtractor::TrainRegressionModel(dir + "default_arousal_model.svm", arousalRecords, arousal) == 1 &&
           MoodExtractor::TrainRegressionModel(dir + "default_valence_model.svm", valenceRecords, valence) == 1 &&
           install("norm.dat", "norm.dat") &&
           install("default_arousal_model.svm", "default_arousal_model.svm") &&
           install("default_arousal_model.svm", "arousal_model.svm") &&
           install("default_valence_model.svm", "default_valence_model.svm") &&
           install("default_valence_model.svm", "valence_model.svm");
}

bool ModelBuilder::writeTrackingModels(const Recipe& arousalRecipe, const Recipe& valenceRecipe,
                                       TrackingResult& result)
{
    // One table serves both models, so it covers the windows of both recipes' clips.
    std::vector<song_data> all;
    // These two lists run parallel to all: index i is the same clip in each, and an empty value
    // means that the clip does not train that axis. Whatever changes all must keep its length and
    // order, as thinWindows does.
    std::vector<std::optional<double>> arousal, valence;
    std::size_t windows = 0;
    for (const Clip& clip : m_training) {
        const std::optional<double> a = arousalRecipe.takes(clip) ? label(clip, true) : std::nullopt;
        const std::optional<double> v = valenceRecipe.takes(clip) ? label(clip, false) : std::nullopt;
        if (!a && !v)
            continue;
        if (std::optional<song_data> record = m_store.windowed(clip)) {
            windows += record->vectors.size();
            all.push_back(std::move(*record));
            arousal.push_back(a);
            valence.push_back(v);
        }
    }
    // Thinning comes before the table, so the table and both models are made from the same
    // windows.
    thinWindows(all, windows);
    if (MoodExtractor::NormalizeFeatures(all, true) != 1 ||
        !trainTracking("arousal_tracking.svm", all, arousal, 'A', result.arousal, result.arousalRows) ||
        !trainTracking("valence_tracking.svm", all, valence, 'V', result.valence, result.valenceRows))
        return false;
    return install("norm_tracking.dat", "norm_tracking.dat") &&
           install("arousal_tracking.svm", "arousal_tracking.svm") &&
           install("valence_tracking.svm", "valence_tracking.svm");
}

// LIBSVM's training time grows with the square of the rows: keep an even
// sample of every clip's windows, about `trackingRows` in all.
void ModelBuilder::thinWindows(std::vector<song_data>& records, std::size_t windows) const
{
    // The stride is rounded up: 20000 windows with trackingRows at 8000 give 3, so about 6667 are
    // kept. The minimum of 1 covers an empty list, where a stride of 0 would break the modulo and
    // the loop step.
    const std::size_t stride =
        std::max<std::size_t>(1, (windows + m_options.trackingRows - 1) / m_options.trackingRows);
    for (std::size_t r = 0; r < records.size(); ++r) {
        std::vector<std::vector<double>> kept;
        // The starting window shifts from record to record, so the sample does not favour the
        // openings of clips. With a stride of 3, records 0, 1 and 2 start at windows 0, 1 and 2.
        for (std::size_t v = r % stride; v < records[r].vectors.size(); v += stride)
            kept.push_back(records[r].vectors[v]);
        // A record shorter than its offset would lose all its windows, so it keeps its first. This
        // needs records with at least one window.
        if (kept.empty())
            kept.push_back(records[r].vectors.front());
        records[r].vectors = std::move(kept);
    }
}

// Every window of a clip carries the clip's value on the axis.
bool ModelBuilder::trainTracking(const std::string& name, const std::vector<song_data>& all,
                                 const std::vector<std::optional<double>>& targets, char axis,
                                 OutsideFigures& figures, std::size_t& rows)
{
    // Picks the clips that have a value on this axis. rows adds up their windows after thinning,
    // which is the figure the report prints.
    std::vector<song_data> records;
    std::vector<double> values;
    rows = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!targets[i])
            continue;
        records.push_back(all[i]);
        values.push_back(*targets[i]);
        rows += all[i].vectors.size();
    }
    const std::string model = "resources/mer_data/" + name;
    if (MoodExtractor::TrainRegressionModel(model, records, values) != 1)
        return false;
    // The last argument is true for these windowed models, while evaluate passes false for the
    // song models.
    figures = m_checks->measure(model, axis, true);
    return true;
}

bool ModelBuilder::install(const std::string& name, const std::string& as)
{
    std::error_code error;
    // An error here is not checked by itself: copy_file resets the code, and a missing folder then
    // shows up as a failed copy. Overwriting must be allowed, or a rebuild would fail on the files
    // of the last one.
    fs::create_directories(m_resourcesOut + "/mer_data", error);
    fs::copy_file("resources/mer_data/" + name, m_resourcesOut + "/mer_data/" + as,
                  fs::copy_options::overwrite_existing, error);
    if (error)
        std::cerr << "cannot install " << as << ": " << error.message() << "\n";
    return !error;
}
