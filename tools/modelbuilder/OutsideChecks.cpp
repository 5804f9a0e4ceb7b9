/*
 * Scores a model on clips outside its training through one callback type, Predictor, which hides
 * whether the values come from an SVR model or from the stored RMS level. The public calls build a
 * predictor with svr() or a lambda and hand it to figures() or rank(). Those choose the clips, ask
 * for the values and match value i to clip i, so a predictor must return one value per clip in the
 * same order. A clip without a value yields NaN rather than being dropped, which keeps the
 * positions aligned, and the counting code then skips it.
 */
#include "OutsideChecks.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace {

const double kUnknown = std::numeric_limits<double>::quiet_NaN();

// Maps both spellings of a level to 0, 1 or 2, so "L" and "-1" give 0. Other text gives -1, which
// rank() uses to leave the clip out.
int levelRank(const std::string& level)
{
    if (level == "L" || level == "-1")
        return 0;
    if (level == "M" || level == "0")
        return 1;
    if (level == "H" || level == "1")
        return 2;
    return -1;
}

// The result points into the caller's vector, which must stay alive and unresized while the
// pointers are in use.
std::vector<const Clip*> pointers(const std::vector<Clip>& clips)
{
    std::vector<const Clip*> out;
    for (const Clip& c : clips)
        out.push_back(&c);
    return out;
}

// The counters record how often a side was seen, since a repeated clip overwrites the value and
// would otherwise go unnoticed.
struct Pair
{
    double low = kUnknown, high = kUnknown;
    int lows = 0, highs = 0;
};

// Pairs of one group: the value of `low` must lie under the value of `high`.
// A group with more than one clip on a side is left out: which pair it meant is unknown.
Moves pairedMoves(const std::vector<Clip>& clips, const std::vector<double>& values,
                  const std::string& column, const std::string& low, const std::string& high)
{
    std::map<std::string, Pair> pairs;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // The entry is made even when the clip matches neither side; its counts then stay 0 and
        // the group drops out below.
        Pair& pair = pairs[clips[i].group];
        const std::string side = clips[i].extra(column);
        if (side == low) {
            pair.low = values[i];
            ++pair.lows;
        } else if (side == high) {
            pair.high = values[i];
            ++pair.highs;
        }
    }
    Moves moves;
    for (const auto& [group, pair] : pairs) {
        if (pair.lows != 1 || pair.highs != 1 || !std::isfinite(pair.low) || !std::isfinite(pair.high))
            continue;
        ++moves.all;
        // A tie counts as a miss: 0.2 under 0.5 raises both counters, 0.5 against 0.5 raises only
        // `all`.
        moves.right += pair.low < pair.high;
    }
    return moves;
}

} // namespace

OutsideChecks::OutsideChecks(FeatureStore& store, std::vector<Clip> isovat, std::vector<Clip> real,
                             std::vector<Clip> modes)
    : m_store(store), m_isovat(std::move(isovat)), m_real(std::move(real)), m_modes(std::move(modes))
{
}

OutsideFigures OutsideChecks::measure(const std::string& modelFile, char axis, bool windowed)
{
    return figures(svr(modelFile, windowed), axis);
}

Ranking OutsideChecks::isovat(const std::string& modelFile, char axis)
{
    return rank(svr(modelFile, false), axis);
}

OutsideFigures OutsideChecks::levelBaseline(char axis) const
{
    const Predictor level = [](const std::vector<const Clip*>& clips) {
        std::vector<double> out;
        for (const Clip* c : clips) {
            const std::string text = c->extra("rms_db");
            out.push_back(text.empty() ? kUnknown : std::strtod(text.c_str(), nullptr));
        }
        return out;
    };
    return figures(level, axis);
}

OutsideChecks::Predictor OutsideChecks::svr(const std::string& modelFile, bool windowed)
{
    // The returned function captures `this` and reads m_store, so it must not outlive the object.
    // The model file name is captured by copy.
    return [this, modelFile, windowed](const std::vector<const Clip*>& clips) {
        std::vector<double> out;
        for (const Clip* c : clips) {
            const auto record = windowed ? m_store.windowed(*c) : m_store.whole(*c);
            const std::vector<double> p =
                record ? Evaluation::predict({*record}, modelFile) : std::vector<double>();
            // Window predictions are averaged into one value per clip: 0.2, 0.4 and 0.6 give 0.4.
            // Without a record or a prediction the clip becomes NaN, which also avoids dividing by
            // zero.
            double sum = 0;
            for (double v : p)
                sum += v;
            out.push_back(p.empty() ? kUnknown : sum / static_cast<double>(p.size()));
        }
        return out;
    };
}

OutsideFigures OutsideChecks::figures(const Predictor& predict, char axis) const
{
    OutsideFigures f;
    f.isovat = rank(predict, axis);

    std::vector<Clip> plain;
    for (const Clip& c : m_real)
        if (c.extra("variant") == "plain")
            plain.push_back(c);
    std::vector<double> spread;
    for (double v : predict(pointers(plain))) {
        if (!std::isfinite(v)) // unreadable, or a silent file's level of -inf dB
            continue;
        spread.push_back(v);
        // A value of exactly 0 counts neither as above nor as below.
        f.realAbove += v > 0;
        f.realBelow += v < 0;
    }
    f.real = Evaluation::score(spread, std::vector<double>(spread.size(), 0.0));
    f.intenser = pairedMoves(m_real, predict(pointers(m_real)), "variant", "plain", "intenser");
    f.modes = pairedMoves(m_modes, predict(pointers(m_modes)), "mode", "minor", "major");
    return f;
}

Ranking OutsideChecks::rank(const Predictor& predict, char axis) const
{
    std::vector<const Clip*> clips;
    // Clips with an unknown level are dropped before the prediction, so the choice of low, medium
    // or high further down can treat whatever is not 0 or 1 as high.
    for (const Clip& c : m_isovat)
        if (c.extra("axis") == std::string(1, axis) && levelRank(c.extra("level")) >= 0)
            clips.push_back(&c);
    const std::vector<double> values = predict(clips);
    std::map<std::string, RankingSet> sets;
    std::map<std::string, int> found;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (!std::isfinite(values[i]))
            continue;
        const std::string name = clips[i]->extra("set");
        RankingSet& set = sets[name];
        set.name = name;
        const int level = levelRank(clips[i]->extra("level"));
        (level == 0 ? set.low : level == 1 ? set.medium : set.high) = values[i];
        ++found[name];
    }
    std::vector<RankingSet> complete;
    // A set needs three finite values. If its medium clip cannot be read it reaches 2 and is left
    // out, so no unset level enters the ranking.
    for (const auto& [name, set] : sets)
        if (found[name] == 3)
            complete.push_back(set);
    return Evaluation::rank(complete);
}
