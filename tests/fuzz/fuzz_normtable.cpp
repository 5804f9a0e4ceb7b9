// The normalization table reader ("norm.dat", "norm_tracking.dat") on a fuzzed
// file, written and read again, then applied to a record, as predictions do.
#include "FuzzScratch.h"
#include "model/LibraryState.h"
#include "model/NormalizationTable.h"

#include <cmath>
#include <cstdlib>

using Sentio::LibraryState;
using Sentio::NormalizationTable;
using Sentio::song_data;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LibraryState::instance().debugEnabled = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzScratch::write("norm.dat", data, size);
    const int kind = size > 0 ? data[0] & 1 : 0;
    if (!NormalizationTable::read(path, kind))
        std::abort(); // the file is there: only a missing one fails
    const LibraryState& state = LibraryState::instance();
    if (state.featureMin.size() != state.featureNames.size() ||
        state.featureMax.size() != state.featureNames.size() || state.tableKind != kind)
        std::abort();

    // What is written is read back entry for entry.
    const std::size_t entries = state.featureNames.size();
    const std::string again = FuzzScratch::dir() + "/again.dat";
    if (!NormalizationTable::write(again) || !NormalizationTable::read(again, kind) ||
        state.featureNames.size() != entries || state.featureMin.size() != entries)
        std::abort();

    song_data record;
    record.windowed = kind;
    record.nFeatures = 4;
    record.vectors = {{0.0, 0.5, -1e300, 1e300}, {1.0, std::nan(""), INFINITY, -0.0}};
    std::vector<song_data> songs{record};
    NormalizationTable::apply(songs);
    return 0;
}
