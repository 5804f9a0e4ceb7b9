#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace Sentio {

// The library's process-wide state: one instance, no lock (see MoodExtractor).
class LibraryState
{
public:
    static LibraryState& instance();

    // Writes "[DEBUG] " + text to standard output when debug lines are on.
    void debug(const std::string& text);
    // Emits the message buffer as one debug line and empties it.
    void debugBuffer();

    bool debugEnabled = true;
    std::vector<std::string> featureNames;
    std::vector<double> featureMin;
    std::vector<double> featureMax;
    // Which records the table is for: 0 whole-song, 1 windowed, -1 none yet.
    int tableKind = -1;
    // "PATH: REASON" for every file of the last extraction that gave no
    // record, or a record of only part of the file.
    std::vector<std::string> lastErrors;
    std::ostringstream messageBuffer;

private:
    LibraryState();
};

} // namespace Sentio
