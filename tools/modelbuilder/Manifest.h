#pragma once

#include <optional>
#include <string>
#include <vector>

// One clip of a corpus manifest (columns path,arousal,valence,group,source, then extras).
struct Clip
{
    std::string path;
    std::optional<double> arousal;
    std::optional<double> valence;
    std::string group;  // what grouped cross-validation keeps in one fold
    std::string source; // vgmidi, generated, isovat-dev-evaluation-only
    std::string extra(const std::string& column) const;

    std::vector<std::string> columns;
    std::vector<std::string> values;
};

class Manifest
{
public:
    // The clips of a manifest file; throws std::runtime_error with the line on bad input.
    static std::vector<Clip> read(const std::string& fileName);
};
