#include "MoodExtractor.h"

#include "LibraryState.h"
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
