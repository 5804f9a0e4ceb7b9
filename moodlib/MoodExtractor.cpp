#include "MoodExtractor.h"

#include "FeatureExtractor.h"
#include "LibraryState.h"
#include "NormalizationTable.h"
#include "SongDataFile.h"

namespace Sentio {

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
    return ExtractFeatures(std::move(files), songs, wholeSong, windowsPerSegment,
                           wholeSong ? 512 : 16384);
}

int MoodExtractor::ExtractFeatures(std::vector<std::string> files, std::vector<song_data>& songs,
                                   bool wholeSong, int windowsPerSegment, int windowSize)
{
    FeatureExtractor(wholeSong, windowsPerSegment, windowSize).run(files, songs);
    return 1;
}

std::vector<std::string> MoodExtractor::FeatureNames()
{
    return LibraryState::instance().featureNames;
}

int MoodExtractor::NormalizeFeatures(std::vector<song_data> songs, bool compute)
{
    LibraryState::instance().debug("MoodExtractor::NormalizeFeatures(): normalizing...");
    if (compute) {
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
               !NormalizationTable::read(NormalizationTable::fileFor(songs.front()))) {
        return -1;
    }
    NormalizationTable::apply(songs);
    return 1;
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
    return -1;
}

} // namespace Sentio
