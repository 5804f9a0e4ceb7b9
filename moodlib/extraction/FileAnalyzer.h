#pragma once

#include "features/TimbreFeatures.h"
#include "features/TonalProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace Sentio {

class AudioSource;

// What one decode of a file yields.
struct FileFeatures
{
    long samples = 0;
    double rate = 0.0;
    double tempo = 0.0;
    // Whole-song: one vector, the means then the standard deviations of every
    // timbre value, then the song's mode and key clarity. Windowed: per
    // segment the mean of its windows' timbre, mode and key clarity values.
    // The tempo is not in them.
    std::vector<std::vector<double>> vectors;
    // Set when only part of the file could be analysed (a cut file, a decoder
    // error after the first samples): why, and how much was analysed.
    std::string note;
};

// Decodes a file once, block by block, and feeds the same samples to the
// timbre features of every window and to the tempo estimate.
class FileAnalyzer
{
public:
    FileAnalyzer(std::size_t windowSize, bool wholeSong, int windowsPerSegment);
    ~FileAnalyzer();

    // False, with the reason, for a file that cannot be read or decoded, or
    // holds no audio. A file that decodes only in part (cut short, garbage at
    // its end) is analysed as far as it decodes, as players play it, and says
    // so in `out.note`.
    bool analyze(const std::string& path, FileFeatures& out, std::string& error);
    // The same for a source already open.
    bool analyze(AudioSource& source, FileFeatures& out, std::string& error);

private:
    bool decode(AudioSource& source, FileFeatures& out, std::string& error);
    std::string judge(const AudioSource& source, const FileFeatures& out) const;
    void addSamples(const float* samples, std::size_t count);
    void window(const float* samples);
    void closeSegment();
    void finish(FileFeatures& out);

    std::size_t m_windowSize;
    bool m_wholeSong;
    std::size_t m_windowsPerSegment;
    double m_rate = 0.0;
    std::unique_ptr<TimbreFeatures> m_timbre;
    std::unique_ptr<TonalProfile> m_tonal;
    std::vector<float> m_window;
    std::size_t m_fill = 0;
    std::size_t m_windows = 0;
    std::vector<double> m_frame;
    std::vector<double> m_sum;   // whole-song: sums; windowed: the open segment's sums
    std::vector<double> m_sumSq; // whole-song only
    std::size_t m_open = 0;      // windows in the open segment
    std::vector<std::vector<double>> m_segments;
};

} // namespace Sentio
