/*
 * Runs the analysis over a list of files and turns each success into a song record and rows of an
 * ARFF file. It first writes the file list and sets the shared feature names, which also fix the
 * row width, then takes the files in order. Failures and partial reads go to the shared error list
 * without stopping the run. Tempo stays out of the ARFF rows and joins the vectors only when the
 * record is built.
 */
#include "extraction/FeatureExtractor.h"

#include "model/ArffWriter.h"
#include "features/FeatureLayout.h"
#include "extraction/FileAnalyzer.h"
#include "model/LibraryState.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace Sentio {

namespace {

// Relative to the working directory of the process.
const std::string kDirectory = "./resources/mer_data/";

// Cut at either separator, so a path from any system keeps only its file name.
std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void writeCollection(const std::vector<std::string>& files)
{
    std::ofstream out(kDirectory + "affectune.mf", std::ios::out | std::ios::trunc);
    for (const std::string& path : files)
        out << path << "\t666\n";
}

} // namespace

FeatureExtractor::FeatureExtractor(bool wholeSong, int windowsPerSegment, int windowSize)
    : m_wholeSong(wholeSong), m_windowsPerSegment(windowsPerSegment > 0 ? windowsPerSegment : 1),
      m_windowSize(windowSize)
{
}

void FeatureExtractor::run(const std::vector<std::string>& files, std::vector<song_data>& songs)
{
    LibraryState& state = LibraryState::instance();
    state.debug("MoodExtractor::ExtractFeatures(): extracting features...");
    state.lastErrors.clear();
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, and the run goes on regardless.
    std::filesystem::create_directories(kDirectory, ignored);
    writeCollection(files);
    state.featureNames = FeatureLayout::names(m_wholeSong);
    // The names include Tempo but the rows do not: 133 names give 132 values for whole songs, and
    // 68 give 67 for windowed records.
    const std::size_t valueCount = state.featureNames.size() - 1;
    ArffWriter arff(kDirectory + "featmatrix.arff", FeatureLayout::namesWithoutTempo(m_wholeSong));
    state.messageBuffer << "MoodExtractor::ExtractFeatures(): number of features to extract: "
                        << state.featureNames.size();
    state.debugBuffer();

    FileAnalyzer analyzer(static_cast<std::size_t>(m_windowSize), m_wholeSong, m_windowsPerSegment);
    // Holds only files that were analysed. A path that failed is tried again when it is repeated,
    // and reported again.
    std::map<std::string, std::vector<double>> processed;
    int counter = 0;
    for (const std::string& path : files) {
        // Counts every entry, repeated and failed ones too, so the number shown is the index in
        // `files`.
        const int position = counter++;
        const auto seen = processed.find(path);
        if (seen != processed.end()) {
            // The same file again: its values once more in the ARFF, no second record.
            if (m_wholeSong) {
                arff.comment("filename " + path);
                arff.row(seen->second, valueCount);
            }
            continue;
        }
        if (!m_wholeSong) {
            state.messageBuffer << "MoodExtractor::ExtractFeatures(): processing: " << position
                                << " - " << baseName(path);
            state.debugBuffer();
        }
        FileFeatures features;
        std::string error;
        if (!analyzer.analyze(path, features, error)) {
            state.debug("MoodExtractor::ExtractFeatures(): skipping " + path + ": " + error);
            state.lastErrors.push_back(path + ": " + error);
            continue;
        }
        // A note marks a file that still gives a record, so the loop does not skip it as it does
        // after an error.
        if (!features.note.empty()) {
            state.debug("MoodExtractor::ExtractFeatures(): " + path + ": " + features.note);
            state.lastErrors.push_back(path + ": " + features.note);
        }
        state.messageBuffer << "MoodExtractor::extract_tempo_flux(): bpm_estimate = "
                            << features.tempo;
        state.debugBuffer();
        songs.push_back(makeRecord(path, features));
        arff.comment("filename " + path);
        // These vectors still lack the tempo, since makeRecord() extends its own copy, so they fit
        // valueCount.
        for (const std::vector<double>& vector : features.vectors)
            arff.row(vector, valueCount);
        // The first vector is enough, because only whole-song runs read it back and they have one
        // vector per file. It requires a successful analysis to give at least one.
        processed[path] = features.vectors.front();
        if (m_wholeSong) {
            state.messageBuffer << "MoodExtractor::ExtractFeatures(): " << position << " - "
                                << songs.back().song << ": done...";
            state.debugBuffer();
        }
    }
    state.debug("MoodExtractor::ExtractFeatures(): finished extraction.");
}

song_data FeatureExtractor::makeRecord(const std::string& path, const FileFeatures& f) const
{
    song_data record;
    record.song = baseName(path);
    record.windowed = m_wholeSong ? 0 : 1;
    record.samples = f.samples;
    record.rate = f.rate;
    // The meaning depends on the record kind: the song's length in windows, or the samples in one
    // segment, such as 10 * 16384 = 163840. The second product is formed in double, so a large
    // count cannot overflow int.
    record.slice = m_wholeSong ? static_cast<double>(f.samples / m_windowSize)
                               : static_cast<double>(m_windowsPerSegment) * m_windowSize;
    record.nFeatures = FeatureLayout::size(m_wholeSong);
    record.vectors = f.vectors;
    // Every segment gets the same song-wide tempo as its last value, matching the place of "Tempo"
    // in the feature names.
    for (std::vector<double>& vector : record.vectors)
        vector.push_back(f.tempo);
    return record;
}

} // namespace Sentio
