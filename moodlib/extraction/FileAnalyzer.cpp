/*
 * Turns one audio source into feature vectors, a tempo and a note in a single pass. A decoding
 * thread pushes blocks into a queue; the calling thread pops them, hands them to the tempo
 * estimator and cuts them into windows of fixed size. A full window goes through the timbre and
 * tonal extractors, and its values are summed, over the song or over the open segment. finish()
 * turns the sums into the output vectors. An analyzer can take one file after another, because
 * analyze() clears the running state first, but not two at once: window, sums and extractors are
 * members.
 */
#include "extraction/FileAnalyzer.h"

#include "audio/AudioSource.h"
#include "audio/BlockQueue.h"
#include "tempo/TempoEstimator.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <functional>
#include <thread>

namespace Sentio {

namespace {

// Samples per read; at 44100 Hz a block holds 65536 / 44100, about 1.5 s.
constexpr std::size_t kBlock = 65536;
constexpr std::size_t kQueuedBlocks = 4;
// A decoder may drop a frame or two at the end; more than that is a cut file.
constexpr long kTruncationSlack = 2 * 1152;

// "12.3 s", with a point whatever the locale.
std::string seconds(long samples, double rate)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(samples) / rate,
                                   std::chars_format::fixed, 1);
    // to_chars writes no terminating null, so the string is built from the two pointers.
    return std::string(text, end.ptr) + " s";
}

// The decoding thread. Nothing may escape it: that would end the host process.
void decodeInto(AudioSource& source, BlockQueue& queue, std::string& error)
{
    try {
        for (;;) {
            // A new vector each round, because the one before was moved into the queue.
            std::vector<float> block(kBlock);
            const std::size_t got = source.read(block.data(), block.size());
            if (got == 0)
                break;
            block.resize(got);
            if (!queue.push(std::move(block)))
                break; // the analysis gave up
        }
    } catch (const std::exception& e) {
        error = std::string("decoding stopped: ") + e.what();
    } catch (...) {
        error = "decoding stopped";
    }
    // Reached after the end of the data, an exception and a refused push alike, so the pop loop in
    // decode() learns that nothing more will come.
    queue.close();
}

} // namespace

// windowSize must be above zero, since addSamples() advances by at most that much per round.
// windowsPerSegment is raised to at least 1, because window() increments m_open before comparing
// and would never meet 0. A windowed frame has two more slots than the 65 timbre values, for mode
// and key clarity; in whole-song mode those two are taken once, in finish().
FileAnalyzer::FileAnalyzer(std::size_t windowSize, bool wholeSong, int windowsPerSegment)
    : m_windowSize(windowSize), m_wholeSong(wholeSong),
      m_windowsPerSegment(static_cast<std::size_t>(std::max(1, windowsPerSegment))),
      m_window(windowSize), m_frame(TimbreFeatures::kSize + (wholeSong ? 0 : 2))
{
}

FileAnalyzer::~FileAnalyzer() = default;

bool FileAnalyzer::analyze(const std::string& path, FileFeatures& out, std::string& error)
{
    std::unique_ptr<AudioSource> source = AudioSource::open(path, error);
    return source && analyze(*source, out, error);
}

bool FileAnalyzer::analyze(AudioSource& source, FileFeatures& out, std::string& error)
{
    // Both extractors hold tables that depend on the sample rate, so they are rebuilt when it
    // changes and otherwise kept with their FFT plans.
    if (!m_timbre || m_rate != source.rate()) {
        m_rate = source.rate();
        m_timbre = std::make_unique<TimbreFeatures>(m_windowSize, m_rate);
        m_tonal = std::make_unique<TonalProfile>(m_rate);
    }
    m_timbre->reset();
    // Called for its side effect: it empties chroma and a partly filled frame that an earlier file
    // may have left, for example one that failed in decode().
    m_tonal->take();
    m_fill = m_windows = m_open = 0;
    m_sum.assign(m_frame.size(), 0.0);
    m_sumSq.assign(m_frame.size(), 0.0);
    m_segments.clear();
    out = FileFeatures();
    out.rate = source.rate();
    return decode(source, out, error);
}

// `error` must come in empty, because its being empty after the loop is what counts as success.
bool FileAnalyzer::decode(AudioSource& source, FileFeatures& out, std::string& error)
{
    TempoEstimator tempo(source.rate());
    BlockQueue queue(kQueuedBlocks);
    std::string decoderError;
    // Decoding runs beside the analysis, so a song costs little more than its decode.
    std::thread decoder(&decodeInto, std::ref(source), std::ref(queue), std::ref(decoderError));
    try {
        std::vector<float> block;
        while (queue.pop(block)) {
            tempo.process(block.data(), block.size());
            out.samples += static_cast<long>(block.size());
            addSamples(block.data(), block.size());
        }
    } catch (const std::exception& e) {
        // An exception must not leave before the join: destroying a std::thread that is still
        // joinable ends the process.
        error = std::string("analysis stopped: ") + e.what();
    }
    // After an analysis error nobody pops any more. Closing makes the decoder's push fail, so its
    // loop ends and the join returns.
    queue.close();
    // The decoder thread writes `decoderError` and uses `source`; both may be read here only once
    // it has ended.
    decoder.join();
    // An analysis error takes precedence. An exception in the decoder rejects the whole file,
    // whereas source.failed() after some samples only leads to a note.
    if (error.empty())
        error = decoderError;
    if (error.empty() && out.samples == 0)
        error = source.failed() ? "the file could not be decoded: " + source.errorText()
                                : "the file holds no audio";
    if (!error.empty())
        return false;
    out.note = judge(source, out);
    out.tempo = tempo.finish();
    finish(out);
    return true;
}

// The tests run in order of precedence and the first that holds gives the note; an empty string
// means there is nothing to report.
std::string FileAnalyzer::judge(const AudioSource& source, const FileFeatures& out) const
{
    const std::string decoded = seconds(out.samples, m_rate);
    // The decoder cannot tell a cut file from one with garbage after its audio.
    if (source.failed())
        return "undecodable data after " + decoded + " (" + source.errorText() +
               "); analysed the audio before it";
    // The slack is 2304 samples, about 52 ms at 44100 Hz: a file stating 441000 samples passes
    // with 438700 decoded, since 438700 + 2304 is 441004.
    if (source.exactSamples() > out.samples + kTruncationSlack)
        return "the file ends before its stated length (" + decoded + " of " +
               seconds(source.exactSamples(), m_rate) + "); analysed what decoded";
    if (source.replacedSamples() > 0)
        return std::to_string(source.replacedSamples()) +
               " samples were not numbers and were read as silence";
    return {};
}

// Windows run on across block borders. With windows of 1000 samples, a block of 65536 fills 65 of
// them and leaves 536 in m_window for the next block to complete.
void FileAnalyzer::addSamples(const float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count;) {
        const std::size_t take = std::min(count - i, m_windowSize - m_fill);
        std::copy_n(samples + i, take, m_window.data() + m_fill);
        m_fill += take;
        i += take;
        if (m_fill == m_windowSize) {
            window(m_window.data());
            m_fill = 0;
        }
    }
}

void FileAnalyzer::window(const float* samples)
{
    m_timbre->compute(samples, m_frame.data());
    m_tonal->process(samples, m_windowSize);
    // take() also clears the chroma, so in windowed mode the tonal values belong to this window
    // alone. In whole-song mode the chroma keeps growing until finish().
    if (!m_wholeSong) {
        const std::array<double, 2> tonal = m_tonal->take();
        m_frame[TimbreFeatures::kSize] = tonal[0];
        m_frame[TimbreFeatures::kSize + 1] = tonal[1];
    }
    ++m_windows;
    for (std::size_t j = 0; j < m_frame.size(); ++j) {
        m_sum[j] += m_frame[j];
        if (m_wholeSong)
            m_sumSq[j] += m_frame[j] * m_frame[j];
    }
    if (!m_wholeSong && ++m_open == m_windowsPerSegment)
        closeSegment();
}

void FileAnalyzer::closeSegment()
{
    // Without this, a file whose last window completed a segment would get an extra one, divided
    // by zero.
    if (m_open == 0)
        return;
    m_segments.emplace_back(m_sum.size());
    // Divides by the windows the segment really holds, so a short last segment is still a true
    // mean.
    std::transform(m_sum.begin(), m_sum.end(), m_segments.back().begin(),
                   [this](double s) { return s / static_cast<double>(m_open); });
    std::fill(m_sum.begin(), m_sum.end(), 0.0);
    m_open = 0;
}

void FileAnalyzer::finish(FileFeatures& out)
{
    // The last partial window, zero-padded: it ends a windowed file, and it is
    // a short file's only window.
    if (m_fill > 0 && (!m_wholeSong || m_windows == 0)) {
        std::fill(m_window.begin() + static_cast<std::ptrdiff_t>(m_fill), m_window.end(), 0.0f);
        window(m_window.data());
    }
    if (!m_wholeSong) {
        closeSegment();
        out.vectors = std::move(m_segments);
        return;
    }
    // At least 1: decode() rejects a file without samples, and a shorter file than one window was
    // padded to one above.
    const double n = static_cast<double>(m_windows);
    std::vector<double> stats(2 * m_sum.size());
    for (std::size_t j = 0; j < m_sum.size(); ++j) {
        const double mean = m_sum[j] / n;
        stats[j] = mean;
        // Mean of the squares minus square of the mean: for 1 and 3 that is 5 - 4 = 1. Rounding
        // can push a constant value slightly below zero, and its root would be NaN.
        stats[m_sum.size() + j] = std::sqrt(std::max(0.0, m_sumSq[j] / n - mean * mean));
    }
    const std::array<double, 2> tonal = m_tonal->take();
    stats.insert(stats.end(), tonal.begin(), tonal.end());
    out.vectors = {std::move(stats)};
}

} // namespace Sentio
