#pragma once

#include "sentio_export.h"
#include "song_data.h"

#include <string>
#include <vector>

namespace Sentio {

// The mood analysis library. Every operation is static and shares a few
// process-wide tables without a lock: callers on several threads serialise
// their calls. Results: 1 success, -1 failure; nothing throws.
// Debug lines go to standard output as "[DEBUG] " + text, unless setDebug(false).
//
// Feature layout. Every analysis window (512 samples for whole-song records,
// 16384 for windowed ones, consecutive, no overlap) gives 65 timbre values from
// one FFT of the Hann-windowed mono samples (the mean of the channels):
//   0      ZeroCrossings   sign changes per second (Hz)
//   1      Centroid        power-weighted mean frequency (Hz)
//   2      Rolloff         frequency below which 90 % of the power lies (Hz)
//   3      Flux            distance between this window's unit-norm magnitude
//                          spectrum and the previous window's (0 for a steady
//                          sound, up to 1.41; 1 at an onset after silence)
//   4-16   MFCC0-MFCC12    DCT of the log10 energies of 40 mel filters fixed
//                          between 133 Hz and 6.9 kHz; MFCC0 follows the level
//   17-40  SFM0-SFM23      spectral flatness (geometric / arithmetic mean power,
//                          0 tonal .. 1 flat) of 24 quarter-octave bands from
//                          250 Hz to 16 kHz, each widened by 5 % (and to
//                          at least two FFT bins)
//   41-64  SCF0-SCF23      spectral crest (peak / mean power) of the same bands
// Frequencies are in Hz, so the same music at 32, 44.1 and 48 kHz gives nearly
// the same values. Two tonal values come from a chroma profile (spectral
// magnitude per pitch class, 110 Hz to 3.5 kHz, 8192-sample frames), in all
// twelve keys:
//   Mode          best major-triad minus best minor-triad correlation
//                 (-2..2, > 0 for major)
//   KeyClarity    best correlation with Krumhansl and Kessler's major and
//                 minor key profiles (-1..1, near 0 for noise)
// A whole-song record holds one vector of 133 values: the means over all
// windows ("Mean_" + name, 0-64), the standard deviations ("Std_" + name,
// 65-129), Mode and KeyClarity of the whole song (130, 131), then "Tempo" in
// beats per minute (50-160, 132). A windowed record holds one vector of 68
// values per segment: the mean of its windows' 65 timbre values, Mode and
// KeyClarity (65, 66), then "Tempo" (67). FeatureNames() lists the names.
class SENTIO_EXPORT MoodExtractor
{
public:
    MoodExtractor() = delete;

    // Turns the "[DEBUG] " lines on or off; they are on when the library loads.
    static void setDebug(bool on);
    // a + b; touches nothing else.
    static double Add(double a, double b);

    // Appends one record per distinct readable file of `files` to `songs`, in
    // order: whole-song records (wholeSong true, 512-sample windows) or
    // windowed ones (16384-sample windows, one vector per `windowsPerSegment`
    // windows). A file that cannot be opened or decoded, or holds no audio,
    // gives no record and a debug line; the others are still processed. A
    // file that decodes only in part (cut short, a decoder error after its
    // first samples) is analysed as far as it decodes, as players play it.
    // LastErrors() says which files fared so and why. A windowSize outside
    // 64..1048576 samples gives no records at all.
    // Rewrites "./resources/mer_data/affectune.mf" and
    // "./resources/mer_data/featmatrix.arff". Returns 1.
    static int ExtractFeatures(std::vector<std::string> files, std::vector<song_data>& songs,
                               bool wholeSong, int windowsPerSegment);
    static int ExtractFeatures(std::vector<std::string> files, std::vector<song_data>& songs,
                               bool wholeSong, int windowsPerSegment, int windowSize);
    // One "PATH: REASON" line per file of the last ExtractFeatures call that
    // gave no record or a record of only part of the file, in input order.
    static std::vector<std::string> LastErrors();
    // The names of the last extraction's vector values, or of the last
    // normalization table read.
    static std::vector<std::string> FeatureNames();

    // Min-max normalization of a copy of `songs`. compute true: builds the
    // table from `songs` and writes it to "./resources/mer_data/norm.dat"
    // (whole-song records) or "norm_tracking.dat" (windowed), chosen by the
    // first record. compute false: reads that table (-1 and the plain line
    // "error opening file" when it cannot). The caller's records stay as they
    // are; the table stays loaded for later calls.
    static int NormalizeFeatures(std::vector<song_data> songs, bool compute);

    // Regression models: epsilon-SVR, RBF kernel, gamma 1/k (k = nFeatures of
    // the first record), C 1, p 0.1, in LIBSVM's model file format. Models are
    // trained and queried on the records' values normalized with the table of
    // their kind ("norm.dat" for whole-song records, "norm_tracking.dat" for
    // windowed ones), which is loaded when the table in memory is empty or for
    // the other kind; the records passed in are never changed.

    // Trains on every vector with its record's first annotation as target and
    // saves the model. -1 for no records, a record without annotations, no
    // normalization table, parameters LIBSVM rejects or a model not saved.
    static int TrainRegressionModel(std::string modelFile, std::vector<song_data> songs);
    // The same after appending values[i] to the annotations of record i (a
    // record that already had some keeps its first as target). -1 also when
    // there are fewer values than records.
    static int TrainRegressionModel(std::string modelFile, std::vector<song_data> songs,
                                    std::vector<double> values);
    // Windowed records of the files, a new "norm_tracking.dat" from them, and a
    // model in which every window of files[i] has target values[i]. Files
    // that cannot be read are left out with their values (LastErrors() names
    // them). Returns the training's result.
    static int CreateRegressionModel(std::string modelFile, std::vector<std::string> files,
                                     std::vector<double> values);
    // Appends one prediction per vector (one per whole-song record, one per
    // segment of a windowed record) to `predictions`, which is not cleared.
    // 1 for an empty list; -1, predictions unchanged, when the model file is
    // missing or unreadable or no normalization table can be had.
    static int PredictSongValue(std::string modelFile, std::vector<song_data> songs,
                                std::vector<double>& predictions);
    // The same for the windowed records of audio files; the normalization
    // table must have been loaded or computed earlier in the process (-1 and
    // "Problemo dude: normalizing data not loaded!" otherwise).
    static int PredictSongValue(std::string modelFile, std::vector<std::string> files,
                                std::vector<double>& predictions);

    // Writes the record as a text cache file (doubles with 6 significant digits).
    // Returns 1, or -1 when the file cannot be written.
    static int SaveSongData(song_data& record, std::string fileName);
    // Reads a cache file into the record; annotations are appended to those it
    // already holds. Returns -1 for a missing, unreadable or short file, and
    // for a truncated one (fewer values than its counts announce), which is
    // never read past its end; the record is then unchanged but for `song`.
    static int LoadSongData(song_data& record, std::string fileName);
};

} // namespace Sentio
