#pragma once

#include "song_data.h"

#include <string>

namespace Sentio {

// The text cache file of one song_data record: header lines, annotations,
// then one line per vector, each value followed by a blank.
class SongDataFile
{
public:
    static bool write(const song_data& record, const std::string& fileName);

    enum class ReadResult
    {
        Ok,
        Empty,     // missing, unreadable or fewer than 7 tokens
        Truncated, // fewer values than the counts announce
    };
    // On anything but Ok the record is unchanged apart from `song`.
    static ReadResult read(song_data& record, const std::string& fileName);
};

} // namespace Sentio
