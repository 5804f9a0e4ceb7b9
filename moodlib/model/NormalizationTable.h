#pragma once

#include "song_data.h"

#include <string>
#include <vector>

namespace Sentio {

// Min-max normalization against the process-wide table (featureMin,
// featureMax, featureNames of LibraryState).
class NormalizationTable
{
public:
    // "./resources/mer_data/norm.dat" for whole-song records,
    // "./resources/mer_data/norm_tracking.dat" for windowed ones.
    static std::string fileFor(const song_data& record);

    // Table of the per-position minimum and maximum over every vector.
    // Nothing happens for an empty list.
    static void compute(const std::vector<song_data>& songs);
    // One line per entry: name, tab, minimum, tab, maximum.
    static bool write(const std::string& fileName);
    // Replaces the table with the file's, a table for records of `kind`
    // (their `windowed` value); false when it cannot be opened.
    static bool read(const std::string& fileName, int kind);
    // Makes sure the table in memory is the one for records of `kind`, reading
    // its file when the table is empty or for the other kind.
    static bool ensureFor(int kind);

    // (x - min) / (max - min), with the edge rules of the table; positions
    // without a table entry keep their value.
    static double normalize(double x, std::size_t position);
    static void apply(std::vector<song_data>& songs);
};

} // namespace Sentio
