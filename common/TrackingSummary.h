#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

// What a tracking image was drawn from, kept beside it as
// "./resources/moodtrack/" + id + ".txt" for the application: the song's runs
// of windows in one quadrant ("stretches"), the mean of all its windows, and
// where the song's time axis lies across the image.
//
//   affectune-moodtrack 1
//   windows <count> <mean arousal> <mean valence>
//   columns <image column of 0 s> <image column of the song's end>
//   stretches <count>
//   <start s> <end s> <quadrant 1-4> <mean arousal> <mean valence>   (one per stretch)
//
// Numbers are written in the C locale with 17 significant digits, so a value
// read back is the value written.
struct TrackingSummary
{
    struct Stretch
    {
        double start = 0.0; // seconds
        double end = 0.0;
        int quadrant = 1;
        double arousal = 0.0;
        double valence = 0.0;
    };

    // The first line of every file; a new layout gets a new number.
    static const char* const kFormatLine;
    // Larger files are refused unread.
    static constexpr qint64 kMaxFileBytes = 1 << 20;
    // Past these a file is refused: no song is a day long, no image that
    // wide, and a count this size keeps the parser's arithmetic in range.
    static constexpr double kMaxSeconds = 24.0 * 60 * 60;
    static constexpr int kMaxColumn = 1 << 16;
    static constexpr int kMaxWindows = 1 << 24;

    int windows = 0;
    double meanArousal = 0.0;
    double meanValence = 0.0;
    // The pixel columns of the image in which 0 s and the song's end are
    // drawn; a reader maps time to the image by them, the plot's margins
    // lying outside. The start lies left of the end.
    int startColumn = 0;
    int endColumn = 0;
    QVector<Stretch> stretches;

    // Joins consecutive windows of one quadrant. The windows' times and
    // quadrants are the song's tracking segments, the values those they were
    // cut from; empty (windows 0) when the lengths differ or there are none.
    static TrackingSummary fromWindows(const std::vector<double>& starts,
                                       const std::vector<double>& ends,
                                       const std::vector<std::int8_t>& quadrants,
                                       const QVector<double>& arousal,
                                       const QVector<double>& valence);

    QByteArray format() const;
    // False, with the reason in `error` and `out` untouched, for anything but
    // a whole file of this layout.
    static bool parse(const QByteArray& text, TrackingSummary& out, QString* error = nullptr);

    // "./resources/moodtrack/" + id + ".txt", relative to the working directory.
    static QString filePath(int id);
    // Written whole or not at all, readable by its owner only.
    bool write(int id) const;
    // False when there is no file (not drawn yet), and with a log line when
    // the file cannot be read or is malformed.
    static bool read(int id, TrackingSummary& out);
};
