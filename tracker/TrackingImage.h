#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class MusicInfo;
class WaveformEnvelope;

// A song's mood-tracking image: its waveform cut by tracking segment, each
// piece in its quadrant's colour, on a transparent background, saved where
// the application looks for it. Drawing needs a QApplication (the plot is a
// widget, never shown).
class TrackingImage
{
public:
    static constexpr int kWidth = 431;
    static constexpr int kHeight = 141;

    // The pixel columns in which the time axis puts 0 s and the song's end.
    struct TimeColumns
    {
        int start = 0;
        int end = 0;
    };
    // Called with an image's columns once it is drawn, before it is saved.
    using BeforeSave = std::function<void(const TimeColumns&)>;

    // "./resources/moodtrack/" + id + ".PNG", relative to the working directory.
    static QString filePath(int id);
    // Which file is at filePath(id) (its inode, modification time and size),
    // empty when there is none. Every save writes a new file, so a save tells.
    static QString savedState(int id);

    // Decodes the song's file, draws its image and saves it at filePath(id).
    // True only when the image is on disk. False, without decoding, when the
    // song has no tracking segments; false too when the file gives no audio,
    // the duration is not positive, or the image cannot be written.
    static bool trackingPlotAndSave(const MusicInfo& song, const BeforeSave& beforeSave = {});
    // The two halves of it, so a caller can decode while it predicts: the
    // waveform of a file (empty when it gives no audio), and the image of a
    // song from its decoded waveform.
    static std::unique_ptr<WaveformEnvelope> decodeWaveform(const QString& fileName);
    static bool plotAndSave(const MusicInfo& song, std::unique_ptr<WaveformEnvelope> wave,
                            const BeforeSave& beforeSave = {});

    // Frames per second of the plot's time axis, (int)(frames / duration) so
    // that the segments, timed by the job's duration, span the waveform; 0
    // when there is no usable rate.
    static int plotRate(long long frames, double duration);

    // The image of a decoded song; `rate` must be above 0. `columns`, when
    // given, receives where the song's start and end lie in it.
    static QImage render(const WaveformEnvelope& wave, int rate, const MusicInfo& song,
                         TimeColumns* columns = nullptr);

    // Sets the ten pixels every tracking image has fully transparent:
    // (10..12, 33), (10..11, 34), (10..12, 74), (10..11, 75).
    static void clearReservedPixels(QImage& image);

private:
    static void logSegments(const MusicInfo& song, long long frames);
    static bool save(const QImage& image, int id);
};
