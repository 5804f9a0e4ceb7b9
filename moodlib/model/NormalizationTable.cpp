/*
 * Builds, stores, loads and applies the table of minimum and maximum per feature position, which
 * lives in LibraryState and is shared by all callers. compute() fills it from records and read()
 * from a file; both also set tableKind, by which ensureFor() decides whether the table in memory
 * will do. normalize() uses whatever table is loaded, so ensureFor(), read() or compute() has to
 * come first.
 */
#include "model/NormalizationTable.h"

#include "features/FeatureLayout.h"
#include "model/LibraryState.h"
#include "model/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace Sentio {

namespace {

const std::string kDirectory = "./resources/mer_data/";

// The names to write beside a table of `size` entries: those of the last
// extraction, or, when none ran in this process (a table computed from cache
// files), the layout's own names for records of this kind.
std::vector<std::string> namesFor(std::size_t size, int windowed)
{
    const std::vector<std::string>& last = LibraryState::instance().featureNames;
    if (last.size() == size)
        return last;
    std::vector<std::string> names = FeatureLayout::names(windowed == 0);
    if (names.size() != size) {
        names.clear();
        for (std::size_t i = 0; i < size; ++i)
            names.push_back("Feature" + std::to_string(i));
    }
    return names;
}

} // namespace

std::string NormalizationTable::fileFor(const song_data& record)
{
    // Any `windowed` value other than 1 selects the whole-song table.
    return kDirectory + (record.windowed == 1 ? "norm_tracking.dat" : "norm.dat");
}

void NormalizationTable::compute(const std::vector<song_data>& songs)
{
    if (songs.empty())
        return;
    LibraryState& state = LibraryState::instance();
    // The first record sets the table's length; a negative nFeatures counts as 0.
    const std::size_t n = static_cast<std::size_t>(std::max(0, songs.front().nFeatures));
    // Starting from the opposite extremes lets the first value seen at a position replace both
    // bounds.
    state.featureMax.assign(n, std::numeric_limits<double>::lowest());
    state.featureMin.assign(n, std::numeric_limits<double>::max());
    for (const song_data& song : songs) {
        for (const std::vector<double>& vector : song.vectors) {
            // Short vectors touch only the positions they have: with n = 3, a vector of 2 values
            // updates positions 0 and 1.
            const std::size_t m =
                std::min({n, vector.size(), static_cast<std::size_t>(std::max(0, song.nFeatures))});
            for (std::size_t f = 0; f < m; ++f) {
                state.featureMax[f] = std::max(state.featureMax[f], vector[f]);
                state.featureMin[f] = std::min(state.featureMin[f], vector[f]);
            }
        }
    }
    state.featureNames = namesFor(n, songs.front().windowed);
    state.tableKind = songs.front().windowed;
}

bool NormalizationTable::write(const std::string& fileName)
{
    const LibraryState& state = LibraryState::instance();
    // Passing an error code keeps create_directories from throwing; if the directory is really
    // absent, opening the file fails and false is returned.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ignored);
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    out.imbue(std::locale::classic());
    const std::size_t n = std::min(state.featureNames.size(), state.featureMin.size());
    for (std::size_t b = 0; b < n; ++b)
        out << state.featureNames[b] << '\t' << state.featureMin[b] << '\t' << state.featureMax[b]
            << '\n';
    return static_cast<bool>(out);
}

bool NormalizationTable::read(const std::string& fileName, int kind)
{
    // The old table is cleared before the file is opened, so after a failed read no table is left
    // and ensureFor() tries the file again next time.
    LibraryState& state = LibraryState::instance();
    state.featureNames.clear();
    state.featureMin.clear();
    state.featureMax.clear();
    state.tableKind = -1;
    std::ifstream in(fileName);
    if (!in) {
        std::puts("error opening file");
        std::fflush(stdout);
        return false;
    }
    std::string name, min, max;
    // A last line with fewer than three tokens is ignored.
    while (in >> name >> min >> max) {
        state.featureNames.push_back(name);
        state.featureMin.push_back(NumberText::toDouble(min));
        state.featureMax.push_back(NumberText::toDouble(max));
    }
    state.tableKind = kind;
    return true;
}

bool NormalizationTable::ensureFor(int kind)
{
    const LibraryState& state = LibraryState::instance();
    if (state.tableKind == kind && !state.featureMin.empty())
        return true;
    song_data probe;
    probe.windowed = kind;
    // A file that opens but holds no complete line still counts as read, hence the extra test for
    // an empty table.
    return read(fileFor(probe), kind) && !state.featureMin.empty();
}

double NormalizationTable::normalize(double x, std::size_t position)
{
    const LibraryState& state = LibraryState::instance();
    if (position >= state.featureMin.size() || position >= state.featureMax.size())
        return x;
    const double m = state.featureMin[position];
    const double M = state.featureMax[position];
    // A constant feature would divide by zero; every x becomes that constant instead, so min = max
    // = 3 gives 3.
    if (M == m)
        return M;
    if (x == m)
        return 0.0;
    if (x == M)
        return 1.0;
    // Not clamped: with min 60 and max 180, 90 gives 0.25 and 240 gives 1.5.
    return (x - m) / (M - m);
}

void NormalizationTable::apply(std::vector<song_data>& songs)
{
    for (song_data& song : songs)
        for (std::vector<double>& vector : song.vectors)
            for (std::size_t f = 0; f < vector.size(); ++f)
                vector[f] = normalize(vector[f], f);
}

} // namespace Sentio
