#pragma once

#include "sentio_export.h"
#include "song_data.h"

#include <string>

namespace Sentio {

// The mood analysis library. Every operation is static and shares a few
// process-wide tables without a lock: callers on several threads serialise
// their calls. Results: 1 success, -1 failure; nothing throws.
// Debug lines go to standard output as "[DEBUG] " + text, unless setDebug(false).
class SENTIO_EXPORT MoodExtractor
{
public:
    MoodExtractor() = delete;

    // Turns the "[DEBUG] " lines on or off; they are on when the library loads.
    static void setDebug(bool on);
    // a + b; touches nothing else.
    static double Add(double a, double b);

    // Writes the record as a text cache file (doubles with 6 significant digits).
    // Returns 1, or -1 when the file cannot be written.
    static int SaveSongData(song_data& record, std::string fileName);
    // Reads a cache file into the record; annotations are appended to those it
    // already holds. Returns -1 for a missing, unreadable or short file, and
    // for a truncated one (fewer values than its counts announce), which is
    // never read past its end; the record is then unchanged but for `song`.
    static int LoadSongData(song_data& record, std::string fileName);
};

} // namespace Sentio
