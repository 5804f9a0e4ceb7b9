/*
 * Writes the Markdown report of a build from figures that are already computed, without training
 * or measuring anything. ModelReport::write sends the sections to one stream in reading order, and
 * the helpers above it each format a cell, a table row, a list line or a section. The rows have to
 * match the column headings that write prints. Much of the prose states rules and thresholds that
 * are coded in ModelBuilder.cpp, so the two must be changed together.
 */
#include "ModelReport.h"

#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

// Formats in a stream of its own, so the fixed notation and precision do not stick to the report's
// stream.
std::string f2(double v)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << v;
    return out.str();
}

// Multiplying by 100.0 first avoids integer division: 9 of 12 gives 9/12 (75.00 %). With nothing
// to count, the result is 0/0 (0.00 %) instead of a division by zero.
std::string share(int right, int all)
{
    return std::to_string(right) + "/" + std::to_string(all) + " (" +
           f2(all ? 100.0 * right / all : 0.0) + " %)";
}

std::string spread(const Scores& s)
{
    return f2(s.min) + " .. " + f2(s.max) + " (sd " + f2(s.sd) + ")";
}

// Pairs each axis with its invariance check, in the same way as AxisResult::choice, so the check
// column shows what went into the score. The result refers into f and must not outlive it.
const Moves& check(const OutsideFigures& f, bool arousal)
{
    return arousal ? f.intenser : f.modes;
}

// Fills the seven columns of the cross-validation table. signShare is a fraction, so 0.85 is
// printed as 85.00 %.
void inDomainRow(std::ostream& out, const std::string& name, const char* axis, const AxisResult& a)
{
    out << "| " << name << " | " << axis << " | " << a.cv.n << " | " << f2(a.cv.r2) << " | "
        << f2(a.cv.r) << " | " << f2(100 * a.cv.signShare) << " % | " << spread(a.cv) << " |\n";
}

void outsideRow(std::ostream& out, const std::string& name, bool arousal, const AxisResult& a)
{
    const OutsideFigures& f = a.outside;
    // The resampled figure needs more than one run, because the sd of a single run is set to 0 and
    // would look like perfect stability. Six runs print as, say, 11.50 +- 0.55 (6), and fewer than
    // two as a dash.
    out << "| " << name << " | " << (arousal ? "arousal" : "valence") << " | "
        << f.isovat.pairsRight << "/" << f.isovat.pairs << " | "
        << (a.isovat.runs > 1 ? f2(a.isovat.mean) + " +- " + f2(a.isovat.sd) + " (" + std::to_string(a.isovat.runs) + ")"
                              : std::string("-"))
        << " | " << spread(f.real) << " | " << f2(a.spreadRatio()) << " | "
        << f.realBelow << " / " << f.realAbove << " | " << share(check(f, arousal).right, check(f, arousal).all)
        << " | " << f2(a.choice(arousal)) << " |\n";
}

// The baseline has no resampling, spread or score, but its row still needs all nine cells of the
// table. Four empty ones follow the isovat pairs and one follows the check.
void levelRow(std::ostream& out, bool arousal, const AxisResult& a)
{
    const OutsideFigures& f = a.outside;
    out << "| RMS level (baseline) | " << (arousal ? "arousal" : "valence") << " | "
        << f.isovat.pairsRight << "/" << f.isovat.pairs << " | | | | | "
        << share(check(f, arousal).right, check(f, arousal).all) << " | |\n";
}

// Tracking models are not cross-validated, so cv is that of the song model on the same axis and
// serves as the yardstick for the spread. If its sd is 0 the ratio is printed as 0.00, as in
// AxisResult::spreadRatio.
void trackingLine(std::ostream& out, const char* name, bool arousal, const OutsideFigures& f,
                  const Scores& cv)
{
    out << "- " << name << ": isovat-dev pairs " << share(f.isovat.pairsRight, f.isovat.pairs)
        << ", sets " << share(f.isovat.setsRight, f.isovat.sets) << "; real recordings "
        << spread(f.real) << ", " << f2(cv.sd > 0 ? f.real.sd / cv.sd : 0.0)
        << " of the song model's cross-validation spread, " << f.realBelow << " below and "
        << f.realAbove << " above zero; " << (arousal ? "intenser copy raises it: " : "major above minor: ")
        << share(check(f, arousal).right, check(f, arousal).all) << "\n";
}

std::string verdict(bool met)
{
    return met ? "met" : "**not met**";
}

void targetsSection(std::ostream& out, const AxisResult& a, const AxisResult& v)
{
    // a and v come from the recipes chosen for each axis, which may be two different ones.
    const Ranking& ra = a.outside.isovat;
    const Ranking& rv = v.outside.isovat;
    // The verdicts use the exact values, not the rounded text: a ratio of 0.796 is printed as 0.80
    // but is not met. The isovat limits are counts of pairs out of 15, so they have to change if
    // the number of pairs does. The intenser limit is a share: 36 of 40 recordings just reach 0.9.
    out << "## Against the targets\n\n"
        << "| target | chosen models | |\n|---|---|---|\n"
        << "| isovat-dev arousal pairs at least 14/15 | " << ra.pairsRight << "/" << ra.pairs
        << " | " << verdict(ra.pairsRight >= 14) << " |\n"
        << "| isovat-dev valence pairs at least 12/15 | " << rv.pairsRight << "/" << rv.pairs
        << " | " << verdict(rv.pairsRight >= 12) << " |\n"
        << "| arousal spread on real recordings at least 0.8 of CV, both sides of 0 | "
        << f2(a.spreadRatio()) << ", " << a.outside.realBelow << " / " << a.outside.realAbove << " | "
        << verdict(a.spreadsOnRealMusic()) << " |\n"
        << "| valence spread on real recordings at least 0.8 of CV, both sides of 0 | "
        << f2(v.spreadRatio()) << ", " << v.outside.realBelow << " / " << v.outside.realAbove << " | "
        << verdict(v.spreadsOnRealMusic()) << " |\n"
        << "| intenser copy raises arousal for at least 90 % | "
        << share(a.outside.intenser.right, a.outside.intenser.all) << " | "
        << verdict(a.outside.intenser.share() >= 0.9) << " |\n\n";
}

} // namespace

void ModelReport::write(const std::string& fileName) const
{
    // Truncating replaces the report of an earlier build instead of adding to it.
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    // The map sorts by source name, so the list keeps its order when the manifests are given in
    // another one. All loaded training clips are counted, including those that the chosen recipes
    // do not use.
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
    // The real and modes lists hold two entries per excerpt or clip, the recording with its
    // intenser copy or the major with the minor render, so half their size is printed: 80 entries
    // are 40 excerpts. The halving to +-0.5 described below is done by targetScale in
    // ModelBuilder.cpp.
    out << "- isovat-dev (evaluation only, never trained on): " << checks.isovatClips().size() << " clips\n"
        << "- real recordings (unlabelled, never trained on): " << checks.realClips().size() / 2
        << " excerpts of Debian's game soundtracks, each with an intenser copy\n"
        << "- major and minor (evaluation only): " << checks.modesClips().size() / 2
        << " produced clips, each rendered in both modes\n\n"
        << "## Targets\n\n"
        << "VGMIDI labels are signs (+-1), not intensities: they are halved to +-0.5, \"clearly on\n"
        << "this side\" without claiming the edge of the plane. The designed clips' labels are\n"
        << "graded intensities on the plane already (weighted sums of coded cues, within +-0.95)\n"
        << "and are taken as they are.\n\n"
        << "## Recipes in cross-validation\n\n"
        << "Grouped " << options.folds << "-fold cross-validation (folds split by `group`: a VGMIDI piece with\n"
        << "all its phrases and renders, or a design point with its renders). Spread: of the\n"
        << "cross-validated predictions.\n\n"
        << "| recipe | axis | clips | R2 | r | sign right | spread |\n"
        << "|---|---|---|---|---|---|---|\n";
    // Only evaluated recipes are in results, so a build limited to some recipes reports just
    // those.
    for (const RecipeResult& r : results) {
        inDomainRow(out, r.recipe.name, "arousal", r.arousal);
        inDomainRow(out, r.recipe.name, "valence", r.valence);
    }
    out << "\n## Recipes outside the corpus\n\n"
        << "isovat: correctly ordered L/M/H pairs of the model trained on all the recipe's clips, and\n"
        << "their mean +- sd over the models retrained on 80 % of the groups (how many in brackets).\n"
        << "Real: predictions on the real recordings, their spread over the spread in\n"
        << "cross-validation (ratio), and how many lie below / above zero. Check: for arousal, the\n"
        << "share of recordings whose louder, brighter and 15 % faster copy gets a higher value;\n"
        << "for valence, the share of designed clips whose major render gets a higher value than\n"
        << "the minor one. Score: the choice rule below.\n\n"
        << "| recipe | axis | isovat pairs | resampled | real spread | ratio | below / above 0 | check | score |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    // A second pass over the same recipes, because the rows of a Markdown table must follow each
    // other without other text between them.
    for (const RecipeResult& r : results) {
        outsideRow(out, r.recipe.name, true, r.arousal);
        outsideRow(out, r.recipe.name, false, r.valence);
    }
    // The baselines close the same table, so they have to be written before the paragraph that
    // explains them.
    levelRow(out, true, levelArousal);
    levelRow(out, false, levelValence);
    out << "\nThe RMS level in dB of each file, taken as the prediction, is the baseline: on the\n"
        << "intenser check it is right by construction (the copy is louder), so a recipe must come\n"
        << "close to it there and beat it on the rankings.\n\nRecipes:\n\n";
    for (const RecipeResult& r : results)
        out << "- `" << r.recipe.name << "`: " << r.recipe.description << "\n";
    // The numbers in this text repeat kMinSpreadRatio, kMinSpread, kMinSideShare and the penalty
    // in AxisResult::choice. They are plain text and do not follow when a constant changes.
    out << "\nChosen per axis by the score: the mean of the isovat pair share and the axis's check,\n"
        << "minus 1 unless the predictions spread on real music (ratio at least 0.8, sd at least\n"
        << "0.05, a tenth of the recordings or more on either side of zero); cross-validated r\n"
        << "breaks ties and nothing else, because in-domain fit did not predict how the models\n"
        << "transfer. Chosen: arousal **" << arousal.recipe.name
        << "**, valence **" << valence.recipe.name << "**.\n"
        << "`norm.dat` is computed over the clips of both.\n\n";
    // Each recipe is judged only on the axis it was chosen for. The other axis of the same result
    // belongs to a model that need not be the one installed.
    targetsSection(out, arousal.arousal, valence.valence);
    // The two row counts can differ, since a clip may have a value on one axis only, or be taken
    // by only one of the two recipes.
    out << "## Tracking models\n\n"
        << "`arousal_tracking.svm` and `valence_tracking.svm` are trained on windowed records of\n"
        << "the arousal and the valence recipe's clips, every window with its clip's value on that\n"
        << "axis: " << tracking.arousalRows << " and " << tracking.valenceRows
        << " windows, an even sample of all of them (LIBSVM's training\n"
        << "time grows with the square of the rows). `norm_tracking.dat` covers the windows of both.\n"
        << "The same figures on the mean of each clip's window predictions:\n\n";
    // The cross-validation scores come from the chosen song models, since TrackingResult holds
    // outside figures and row counts only.
    trackingLine(out, "arousal", true, tracking.arousal, arousal.arousal.cv);
    trackingLine(out, "valence", false, tracking.valence, valence.valence.cv);
    // This list has to agree with the install calls in writeFactoryModels and writeTrackingModels,
    // which decide what reaches the resources folder.
    out << "\n## Files\n\n"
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
