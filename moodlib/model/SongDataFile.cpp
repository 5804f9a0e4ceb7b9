#include "model/SongDataFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Sentio {

namespace {

constexpr std::streamsize kMaxNameLength = 255;
constexpr std::size_t kHeaderTokens = 7;

void writeValues(std::ostream& out, const std::vector<double>& values)
{
    for (double v : values)
        out << v << ' ';
    out << '\n';
}

std::vector<std::string> tokenize(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

double toDouble(const std::string& token)
{
    return std::atof(token.c_str());
}

} // namespace

bool SongDataFile::write(const song_data& record, const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    out << record.song << '\n'
        << record.windowed << '\n'
        << record.samples << '\n'
        << record.rate << '\n'
        << record.slice << '\n'
        << record.nFeatures << '\n'
        << record.annotations.size() << '\n';
    if (!record.annotations.empty())
        writeValues(out, record.annotations);
    out << record.vectors.size() << '\n';
    for (const std::vector<double>& vector : record.vectors)
        writeValues(out, vector);
    out.flush();
    return static_cast<bool>(out);
}

SongDataFile::ReadResult SongDataFile::read(song_data& record, const std::string& fileName)
{
    std::ifstream in(fileName);
    char name[kMaxNameLength + 1] = {};
    in.getline(name, sizeof name);
    record.song = name;
    if (!in)
        return ReadResult::Empty;

    const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<std::string> tokens = tokenize(rest);
    if (tokens.size() < kHeaderTokens)
        return ReadResult::Empty;

    const long long annotationCount = std::atol(tokens[5].c_str());
    const long long nFeatures = std::atoi(tokens[4].c_str());
    if (annotationCount < 0 || nFeatures < 0 ||
        tokens.size() < kHeaderTokens + static_cast<std::size_t>(annotationCount))
        return ReadResult::Truncated;
    std::size_t next = 6 + static_cast<std::size_t>(annotationCount);
    const long long vectorCount = std::atol(tokens[next++].c_str());
    const std::size_t valuesLeft = tokens.size() - next;
    // Every vector stands on a line of its own, so even empty ones need a byte each.
    if (vectorCount < 0 || static_cast<unsigned long long>(vectorCount) > rest.size() ||
        (nFeatures > 0 && static_cast<unsigned long long>(vectorCount) >
                              valuesLeft / static_cast<unsigned long long>(nFeatures)))
        return ReadResult::Truncated;

    record.windowed = std::atoi(tokens[0].c_str());
    record.samples = std::atol(tokens[1].c_str());
    record.rate = toDouble(tokens[2]);
    record.slice = toDouble(tokens[3]);
    record.nFeatures = static_cast<int>(nFeatures);
    for (long long i = 0; i < annotationCount; ++i)
        record.annotations.push_back(toDouble(tokens[6 + static_cast<std::size_t>(i)]));
    record.vectors.assign(static_cast<std::size_t>(vectorCount), {});
    for (std::vector<double>& vector : record.vectors) {
        vector.resize(static_cast<std::size_t>(nFeatures));
        for (double& value : vector)
            value = toDouble(tokens[next++]);
    }
    return ReadResult::Ok;
}

} // namespace Sentio
