/*
 * Reads a corpus manifest, a CSV file with fixed leading columns, into Clip records.
 * Manifest::read checks the header, splits each non-blank line with splitCsv and converts the two
 * label fields with number. Each clip keeps the header and its raw fields, so that Clip::extra can
 * find further columns by name. A line that fails a check ends the read with an exception.
 */
#include "Manifest.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Fields of one CSV line; double quotes enclose fields that hold commas.
std::vector<std::string> splitCsv(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes a doubled quote stands for one: "say ""hi""" gives say "hi". This must
        // come before the toggle below, which would drop both.
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

std::optional<double> number(const std::string& text, int line)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole field must be a number: for 0.5x, strtod leaves end at the x and the label is
    // rejected.
    if (end == text.c_str() || *end != '\0' || v < -1.0 || v > 1.0)
        throw std::runtime_error("line " + std::to_string(line) + ": not a label in [-1, 1]: " + text);
    return v;
}

} // namespace

std::string Clip::extra(const std::string& column) const
{
    const auto it = std::find(columns.begin(), columns.end(), column);
    if (it == columns.end())
        return std::string();
    const std::size_t i = static_cast<std::size_t>(it - columns.begin());
    // A row may have fewer fields than the header, so a known column can still lack a value.
    return i < values.size() ? values[i] : std::string();
}

std::vector<Clip> Manifest::read(const std::string& fileName)
{
    std::ifstream in(fileName);
    if (!in)
        throw std::runtime_error("cannot open manifest " + fileName);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = splitCsv(line);
    const std::vector<std::string> required = {"path", "arousal", "valence", "group", "source"};
    if (header.size() < required.size() || !std::equal(required.begin(), required.end(), header.begin()))
        throw std::runtime_error(fileName + ": header must start with path,arousal,valence,group,source");
    std::vector<Clip> clips;
    for (int number_ = 2; std::getline(in, line); ++number_) {
        if (line.empty())
            continue;
        Clip clip;
        clip.values = splitCsv(line);
        if (clip.values.size() < required.size())
            throw std::runtime_error(fileName + ": line " + std::to_string(number_) + " is short");
        clip.columns = header;
        clip.path = clip.values[0];
        clip.arousal = number(clip.values[1], number_);
        clip.valence = number(clip.values[2], number_);
        clip.group = clip.values[3];
        clip.source = clip.values[4];
        clips.push_back(std::move(clip));
    }
    return clips;
}
