/*
 * Stores a record as text and loads it back. The song name takes the first line, and the rest is
 * read as tokens, so blanks and line breaks count alike. readHeader must accept the counts before
 * read fills anything but the name, because the loops after it index the tokens unchecked. The
 * field order in write and the token positions in read and readHeader have to change together.
 */
#include "model/SongDataFile.h"

#include "model/NumberText.h"

#include <limits>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Sentio {

namespace {

// Six fields before the annotations plus the vector count after them: the least a file holds
// beyond its name.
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

} // namespace

bool SongDataFile::write(const song_data& record, const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    // The classic locale writes 44100 and 0.5 whatever the global locale, which might group digits
    // or use a decimal comma.
    out.imbue(std::locale::classic());
    out << record.song << '\n'
        << record.windowed << '\n'
        << record.samples << '\n'
        << record.rate << '\n'
        << record.slice << '\n'
        << record.nFeatures << '\n'
        << record.annotations.size() << '\n';
    // Without annotations there is no line at all, and the reader finds the vector count right
    // after the 0.
    if (!record.annotations.empty())
        writeValues(out, record.annotations);
    out << record.vectors.size() << '\n';
    for (const std::vector<double>& vector : record.vectors)
        writeValues(out, vector);
    // Buffered output can still fail, as on a full disk, so the state is tested only after the
    // flush.
    out.flush();
    return static_cast<bool>(out);
}

SongDataFile::ReadResult SongDataFile::read(song_data& record, const std::string& fileName)
{
    std::ifstream in(fileName);
    std::string name;
    std::getline(in, name);
    record.song = name;
    if (!in)
        return ReadResult::Empty;

    const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<std::string> tokens = tokenize(rest);
    if (tokens.size() < kHeaderTokens)
        return ReadResult::Empty;

    Header h;
    if (!readHeader(tokens, rest.size(), h))
        return ReadResult::Truncated;
    record.windowed = static_cast<int>(h.windowed);
    record.samples = static_cast<long>(h.samples);
    record.rate = NumberText::toDouble(tokens[2]);
    record.slice = NumberText::toDouble(tokens[3]);
    record.nFeatures = static_cast<int>(h.nFeatures);
    for (long long i = 0; i < h.annotations; ++i)
        record.annotations.push_back(NumberText::toDouble(tokens[6 + static_cast<std::size_t>(i)]));
    std::size_t next = h.firstValue;
    record.vectors.assign(static_cast<std::size_t>(h.vectors), {});
    for (std::vector<double>& vector : record.vectors) {
        vector.resize(static_cast<std::size_t>(h.nFeatures));
        for (double& value : vector)
            value = NumberText::toDouble(tokens[next++]);
    }
    return ReadResult::Ok;
}

// The counts of a file, each checked against its type and against the data
// actually present, so nothing is read past the end.
bool SongDataFile::readHeader(const std::vector<std::string>& tokens, std::size_t textSize,
                              Header& h)
{
    constexpr long long kIntMax = std::numeric_limits<int>::max();
    constexpr long long kLongMax = std::numeric_limits<long>::max();
    if (!NumberText::toInteger(tokens[0], std::numeric_limits<int>::min(), kIntMax, h.windowed) ||
        !NumberText::toInteger(tokens[1], std::numeric_limits<long>::min(), kLongMax, h.samples) ||
        !NumberText::toInteger(tokens[4], 0, kIntMax, h.nFeatures) ||
        !NumberText::toInteger(tokens[5], 0, kIntMax, h.annotations) ||
        tokens.size() < kHeaderTokens + static_cast<std::size_t>(h.annotations))
        return false;
    // With 2 annotations, tokens 6 and 7 hold them, token 8 the vector count and token 9 the first
    // value.
    const std::size_t countAt = 6 + static_cast<std::size_t>(h.annotations);
    if (!NumberText::toInteger(tokens[countAt], 0, kIntMax, h.vectors))
        return false;
    h.firstValue = countAt + 1;
    // Cannot wrap, as the size test above guarantees at least countAt + 1 tokens. The division
    // below avoids an overflowing product: 10 values left at 3 features allow 3 vectors.
    const std::size_t valuesLeft = tokens.size() - h.firstValue;
    const auto vectors = static_cast<unsigned long long>(h.vectors);
    // Every vector stands on a line of its own, so even empty ones need a byte each.
    return vectors <= textSize &&
           (h.nFeatures == 0 ||
            vectors <= valuesLeft / static_cast<unsigned long long>(h.nFeatures));
}

} // namespace Sentio
