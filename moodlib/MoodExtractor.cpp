/*
 * Turns audio files into feature records, and records into models or predictions, by handing each
 * request to the extractor, the normalization table, the regression model or the cache file code.
 * Debug switch, feature names, error list and normalization limits sit in the one LibraryState
 * instance, so a call can change what a later one sees. Training from files runs extraction,
 * normalization and training in that order, while prediction from files counts on a table already
 * in memory.
 */
#include "MoodExtractor.h"

#include "extraction/FeatureExtractor.h"
#include "model/LibraryState.h"
#include "model/NormalizationTable.h"
#include "model/RegressionModel.h"
#include "model/SongDataFile.h"

namespace Sentio {

namespace {

// Windows outside this range are a caller's mistake, not a layout.
constexpr int kMinWindow = 64;
constexpr int kMaxWindow = 1 << 20;

} // namespace

void MoodExtractor::setDebug(bool on)
{
    LibraryState::instance().debugEnabled = on;
}

double MoodExtractor::Add(double a, double b)
{
    return a + b;
}

int MoodExtractor::ExtractFeatures(std::vector<std::string> files, std::vector<song_data>& songs,
                                   bool wholeSong, int windowsPerSegment)
{
    // The window length follows the record kind: at 44.1 kHz, 512 samples last about 12 ms and
    // 16384 about 372 ms.
    return ExtractFeatures(std::move(files), songs, wholeSong, windowsPerSegment,
                           wholeSong ? 512 : 16384);
}

int MoodExtractor::ExtractFeatures(std::vector<std::string> files, std::vector<song_data>& songs,
                                   bool wholeSong, int windowsPerSegment, int windowSize)
{
    LibraryState& state = LibraryState::instance();
    // Cleared before the size check, so that a rejected call does not leave the errors of an
    // earlier one behind.
    state.lastErrors.clear();
    if (windowSize < kMinWindow || windowSize > kMaxWindow) {
        state.messageBuffer << "MoodExtractor::ExtractFeatures(): window size " << windowSize
                            << " is outside " << kMinWindow << " to " << kMaxWindow;
        state.debugBuffer();
        return 1;
    }
    try {
        FeatureExtractor(wholeSong, windowsPerSegment, windowSize).run(files, songs);
    } catch (const std::exception& e) {
        // Records appended before the exception stay in `songs`, and the result is still 1, so
        // callers judge by how far `songs` has grown.
        state.debug(std::string("MoodExtractor::ExtractFeatures(): stopped: ") + e.what());
    }
    return 1;
}

std::vector<std::string> MoodExtractor::LastErrors()
{
    return LibraryState::instance().lastErrors;
}

std::vector<std::string> MoodExtractor::FeatureNames()
{
    return LibraryState::instance().featureNames;
}

int MoodExtractor::NormalizeFeatures(std::vector<song_data> songs, bool compute)
{
    LibraryState::instance().debug("MoodExtractor::NormalizeFeatures(): normalizing...");
    if (compute) {
        // The table is built in memory before it is written, so a failed write returns -1 with the
        // new table already in place of the old one.
        NormalizationTable::compute(songs);
        // Later predictions read the file, so a table that was not saved is a failure.
        const std::string file =
            songs.empty() ? std::string() : NormalizationTable::fileFor(songs.front());
        if (!file.empty() && !NormalizationTable::write(file)) {
            LibraryState::instance().debug("MoodExtractor::NormalizeFeatures(): could not write " +
                                           file);
            return -1;
        }
    } else if (!songs.empty() &&
               !NormalizationTable::read(NormalizationTable::fileFor(songs.front()),
                                         songs.front().windowed)) {
        return -1;
    }
    // This works on the by-value copy, so its lasting effect is the loaded table. An empty list
    // skips both the file and the read, and still returns 1.
    NormalizationTable::apply(songs);
    return 1;
}

int MoodExtractor::TrainRegressionModel(std::string modelFile, std::vector<song_data> songs)
{
    return RegressionModel::train(modelFile, songs);
}

int MoodExtractor::TrainRegressionModel(std::string modelFile, std::vector<song_data> songs,
                                        std::vector<double> values)
{
    LibraryState& state = LibraryState::instance();
    state.debug(
        "MoodExtractor::TrainRegressionModel(): adding annotations to song_data structs...");
    // Surplus values are ignored: with 3 songs and 5 values, the last two are not used. Too few
    // would make the loop below read past the end of `values`.
    if (values.size() < songs.size()) {
        state.debug("MoodExtractor::TrainRegressionModel(): fewer values than songs");
        return -1;
    }
    for (std::size_t i = 0; i < songs.size(); ++i)
        songs[i].annotations.push_back(values[i]);
    return RegressionModel::train(modelFile, songs);
}

int MoodExtractor::CreateRegressionModel(std::string modelFile, std::vector<std::string> files,
                                         std::vector<double> values)
{
    // Checked before any extraction, so a mismatch costs no decoding and leaves the shared lists
    // as they were.
    if (values.size() < files.size()) {
        LibraryState::instance().debug(
            "MoodExtractor::CreateRegressionModel(): fewer values than files");
        return -1;
    }
    // One file at a time, so a file that gives no record takes its value with it.
    std::vector<song_data> songs;
    std::vector<double> kept;
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Growth of `songs` is the sign of success, since the extraction returns 1 either way. If
        // the second of three files fails, `songs` holds the first and third, and `kept` holds
        // values[0] and values[2], so both lists stay aligned.
        const std::size_t before = songs.size();
        ExtractFeatures({files[i]}, songs, false, 1);
        if (songs.size() > before)
            kept.push_back(values[i]);
        // Each extraction clears the shared list, so its lines are copied out here before the next
        // round, and the full list is put back after the loop.
        const std::vector<std::string>& more = LibraryState::instance().lastErrors;
        errors.insert(errors.end(), more.begin(), more.end());
    }
    LibraryState::instance().lastErrors = errors;
    // Passed by value, so `songs` keeps its raw values for the training. When no file gave a
    // record, no table is written and the training reports the failure.
    if (NormalizeFeatures(songs, true) != 1)
        return -1;
    return TrainRegressionModel(modelFile, songs, kept);
}

int MoodExtractor::PredictSongValue(std::string modelFile, std::vector<song_data> songs,
                                    std::vector<double>& predictions)
{
    return RegressionModel::predict(modelFile, songs, predictions);
}

int MoodExtractor::PredictSongValue(std::string modelFile, std::vector<std::string> files,
                                    std::vector<double>& predictions)
{
    std::vector<song_data> songs;
    ExtractFeatures(files, songs, false, 1);
    // Tested after the extraction, so even a call that ends in -1 here has replaced the feature
    // names and the error list.
    if (LibraryState::instance().featureMin.empty()) {
        LibraryState::instance().debug("Problemo dude: normalizing data not loaded!");
        return -1;
    }
    // The records are normalized once, inside the prediction.
    return RegressionModel::predict(modelFile, songs, predictions);
}

int MoodExtractor::SaveSongData(song_data& record, std::string fileName)
{
    LibraryState& state = LibraryState::instance();
    state.debug("MoodExtractor::SaveSongData(): filename = " + fileName);
    if (!SongDataFile::write(record, fileName)) {
        state.debug("MoodExtractor::SaveSongData(): could not write " + fileName);
        return -1;
    }
    return 1;
}

int MoodExtractor::LoadSongData(song_data& record, std::string fileName)
{
    LibraryState& state = LibraryState::instance();
    state.debug("MoodExtractor::LoadSongData(): filename = " + fileName);
    switch (SongDataFile::read(record, fileName)) {
    case SongDataFile::ReadResult::Ok:
        return 1;
    case SongDataFile::ReadResult::Empty:
        state.debug("MoodExtractor::LoadSongData(): song_data seems empty.");
        return -1;
    case SongDataFile::ReadResult::Truncated:
        state.debug("MoodExtractor::LoadSongData(): song_data is truncated.");
        return -1;
    }
    // Reached only if the result is none of the cases above, which counts as a failure too.
    return -1;
}

} // namespace Sentio
