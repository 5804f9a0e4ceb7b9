/*
 * Streams ARFF text straight to the file: the constructor writes the whole header, and row() adds
 * data lines beneath it.
 */
#include "model/ArffWriter.h"

namespace Sentio {

namespace {

const char* const kLabel = "666";

} // namespace

ArffWriter::ArffWriter(const std::string& fileName, const std::vector<std::string>& attributes)
    : m_out(fileName, std::ios::out | std::ios::trunc)
{
    // A locale with a decimal comma would clash with the ',' between values.
    m_out.imbue(std::locale::classic());
    m_out << "@relation featmatrix.arff\n";
    for (const std::string& name : attributes)
        m_out << "@attribute " << name << " real\n";
    m_out << "@attribute output {" << kLabel << "}\n\n@data\n";
}

void ArffWriter::comment(const std::string& text)
{
    m_out << "% " << text << '\n';
}

// The first `count` values, then the label.
void ArffWriter::row(const std::vector<double>& values, std::size_t count)
{
    // A `count` beyond the vector's size stops at its last value.
    for (std::size_t i = 0; i < count && i < values.size(); ++i)
        m_out << values[i] << ',';
    m_out << kLabel << '\n';
}

} // namespace Sentio
