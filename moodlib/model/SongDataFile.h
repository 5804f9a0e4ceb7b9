#pragma once

#include "song_data.h"

#include <string>
#include <vector>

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

private:
    struct Header
    {
        long long windowed = 0, samples = 0, nFeatures = 0, annotations = 0, vectors = 0;
        std::size_t firstValue = 0; // token of the first vector value
    };
    static bool readHeader(const std::vector<std::string>& tokens, std::size_t textSize,
                           Header& h);
};

} // namespace Sentio
