#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace Sentio {

// The Weka ARFF by-product of an extraction: one attribute per feature, the
// class attribute "output" with the single label "666", one row per record
// vector. Nothing in the system reads it; it is there for outside analysis.
class ArffWriter
{
public:
    ArffWriter(const std::string& fileName, const std::vector<std::string>& attributes);

    void comment(const std::string& text);
    void row(const std::vector<double>& values, std::size_t count);

private:
    std::ofstream m_out;
};

} // namespace Sentio
