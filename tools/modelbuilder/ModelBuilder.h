#pragma once

#include "Evaluation.h"
#include "FeatureStore.h"
#include "Manifest.h"
#include "OutsideChecks.h"

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct BuildOptions
{
    std::vector<std::string> manifests; // training corpora
    std::vector<std::string> recipes;   // only these recipes (all when empty), for experiments
    std::string evaluation;             // isovat-dev manifest, evaluation only
    std::string real;                   // unlabelled real recordings and their intenser copies
    std::string modes;                  // designed clips in major and minor, evaluation only
    std::string resources;              // the resources folder the models go to
    std::string report;                 // the markdown report
    std::string work = "/tmp/affectune-models";
    int folds = 5;
    int resamples = 6; // retrainings on 80 % of the groups, for the isovat-dev spread
    std::size_t trackingRows = 8000; // LIBSVM's training time grows with the square of the rows
};

// A way of choosing training clips from the corpora.
struct Recipe
{
    std::string name;
    std::string description;
    std::function<bool(const Clip&)> takes;
};

// isovat-dev pairs right over models retrained on resampled groups.
struct Resampled
{
    double mean = 0.0, sd = 0.0;
    int runs = 0;
};

struct AxisResult
{
    int clips = 0;
    Scores cv;
    OutsideFigures outside;
    Resampled isovat;
    // Spread of the predictions on the real recordings over the spread in
    // cross-validation; 0 when either is unknown.
    double spreadRatio() const;
    // Whether the predictions on the real recordings can place them on the
    // plane: spread as far as in cross-validation and on both sides of zero.
    bool spreadsOnRealMusic() const;
    // How good the recipe is on this axis, from the outside-like figures together.
    double choice(bool arousal) const;
};

struct RecipeResult
{
    Recipe recipe;
    int clips = 0;
    AxisResult arousal, valence;
    const AxisResult& axis(bool isArousal) const { return isArousal ? arousal : valence; }
};

// The two windowed models of the tracking images and their isovat-dev rankings
// (by the mean of each clip's window predictions).
struct TrackingResult
{
    OutsideFigures arousal, valence;
    std::size_t arousalRows = 0, valenceRows = 0;
};

// Builds the factory models (run it in the work folder: the library writes its
// tables and by-products below ./resources/ there): evaluates every recipe by grouped cross-validation
// and by the isovat-dev ranking test, trains the chosen one and writes the
// models, the tables and a report.
class ModelBuilder
{
public:
    explicit ModelBuilder(BuildOptions options);
    int run();

private:
    std::vector<Example> examples(const Recipe& recipe, bool arousal);
    RecipeResult evaluate(const Recipe& recipe);
    Resampled resampledIsovat(const std::vector<Example>& examples, char axis);
    bool writeFactoryModels(const Recipe& arousal, const Recipe& valence);
    bool writeTrackingModels(const Recipe& arousal, const Recipe& valence, TrackingResult& result);
    void thinWindows(std::vector<Sentio::song_data>& records, std::size_t windows) const;
    bool trainTracking(const std::string& name, const std::vector<Sentio::song_data>& all,
                       const std::vector<std::optional<double>>& targets, char axis,
                       OutsideFigures& figures, std::size_t& rows);
    bool install(const std::string& name, const std::string& as);

    BuildOptions m_options;
    std::string m_resourcesOut;
    FeatureStore m_store;
    std::vector<Clip> m_training;
    std::optional<OutsideChecks> m_checks;
    std::ostringstream m_log;
};
