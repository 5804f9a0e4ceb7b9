#include "ModelReport.h"

#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

std::string f2(double v)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << v;
    return out.str();
}

std::string share(int right, int all)
{
    return std::to_string(right) + "/" + std::to_string(all) + " (" +
           f2(all ? 100.0 * right / all : 0.0) + " %)";
}

void scoresRow(std::ostream& out, const std::string& name, const char* axis, const Scores& cv,
               const Ranking& rank)
{
    out << "| " << name << " | " << axis << " | " << cv.n << " | " << f2(cv.r2) << " | " << f2(cv.r)
        << " | " << f2(100 * cv.signShare) << " % | " << f2(cv.min) << " .. " << f2(cv.max)
        << " (sd " << f2(cv.sd) << ") | " << share(rank.pairsRight, rank.pairs) << " | "
        << share(rank.setsRight, rank.sets) << " |\n";
}

} // namespace

void ModelReport::write(const std::string& fileName) const
{
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    std::map<std::string, int> perSource;
    for (const Clip& c : training)
        ++perSource[c.source];

    out << "# Factory models\n\n"
        << "Written by `tools/modelbuilder` (`bash tools/modelbuilder/build_models.sh`); rebuild\n"
        << "the models with it whenever the feature layout changes. The attempts that led to this\n"
        << "corpus and recipe, with their figures, are in `docs/model-attempts.md`.\n\n"
        << "## Corpus\n\n";
    for (const auto& [source, count] : perSource)
        out << "- " << source << ": " << count << " clips\n";
    out << "- isovat-dev (evaluation only, never trained on): " << isovat.size() << " clips\n\n"
        << "## Targets\n\n"
        << "VGMIDI labels are signs (+-1), not intensities: they are halved to +-0.5, \"clearly on\n"
        << "this side\" without claiming the edge of the plane. The designed clips' labels are\n"
        << "graded intensities on the plane already (weighted sums of coded cues, within +-0.95)\n"
        << "and are taken as they are. The models' fixed epsilon of 0.1 makes a narrower target\n"
        << "range (tried: the designed labels scaled by 0.6) squeeze the predictions together:\n"
        << "arousal spread sd 0.08 instead of 0.13, with the same ranking figures.\n\n"
        << "## Recipes\n\n"
        << "Grouped " << options.folds << "-fold cross-validation (folds split by `group`: a VGMIDI piece with\n"
        << "all its phrases and renders, or a design point with both its renders) and the\n"
        << "isovat-dev ranking test (share of correctly ordered L/M/H pairs and of fully\n"
        << "ordered sets). Spread: of the cross-validated predictions.\n\n"
        << "| recipe | axis | clips | R2 | r | sign right | spread | isovat pairs | isovat sets |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    for (const RecipeResult& r : results) {
        scoresRow(out, r.recipe.name, "arousal", r.cvArousal, r.rankArousal);
        scoresRow(out, r.recipe.name, "valence", r.cvValence, r.rankValence);
    }
    out << "\nRecipes:\n\n";
    for (const RecipeResult& r : results)
        out << "- `" << r.recipe.name << "`: " << r.recipe.description << "\n";
    out << "\nChosen, per axis, by the isovat pair share (cross-validated r breaks ties):\n"
        << "arousal **" << arousal.recipe.name << "**, valence **" << valence.recipe.name << "**.\n"
        << "`norm.dat` is computed over the clips of both.\n\n"
        << "## Tracking models\n\n"
        << "`arousal_tracking.svm` and `valence_tracking.svm` are trained on windowed records of\n"
        << "the arousal and the valence recipe's clips, every window with its clip's value on that\n"
        << "axis: " << tracking.arousalRows << " and " << tracking.valenceRows
        << " windows, an even sample of all of them (LIBSVM's training\n"
        << "time grows with the square of the rows). `norm_tracking.dat` covers the windows of both.\n"
        << "isovat-dev ranking with the mean of each clip's window predictions: arousal pairs "
        << share(tracking.arousal.pairsRight, tracking.arousal.pairs) << ", sets "
        << share(tracking.arousal.setsRight, tracking.arousal.sets) << "; valence pairs "
        << share(tracking.valence.pairsRight, tracking.valence.pairs) << ", sets "
        << share(tracking.valence.setsRight, tracking.valence.sets) << ".\n\n"
        << "## Files\n\n"
        << "`norm.dat`, `default_arousal_model.svm`, `default_valence_model.svm` (copied to\n"
        << "`arousal_model.svm` and `valence_model.svm`), `norm_tracking.dat`,\n"
        << "`arousal_tracking.svm`, `valence_tracking.svm`, all in `resources/mer_data/`.\n\n"
        << "## Sources\n\n"
        << "- L. N. Ferreira and J. Whitehead, \"Learning to Generate Music with Sentiment\", ISMIR 2019 (VGMIDI).\n"
        << "- The IsoVAT dataset, TISMIR, doi 10.5334/tismir.120 (isovat-dev).\n"
        << "- T. Eerola, A. Friberg and R. Bresin, \"Emotional expression in music: contribution,\n"
        << "  linearity, and additivity of primary musical cues\", Frontiers in Psychology 4:487 (2013),\n"
        << "  and P. N. Juslin and P. Laukka, Psychological Bulletin 129(5), 2003: the labelling rule\n"
        << "  of the designed clips (see `tools/corpus/README.md`).\n";
}
