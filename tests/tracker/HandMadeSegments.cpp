/*
 * Turns the text form of segments into values and back, and puts them into a song as three
 * parallel lists with one entry per segment.
 */
#include "HandMadeSegments.h"

#include "MusicInfo.h"

#include <QStringList>

#include <cstdint>

namespace HandMadeSegments {

std::vector<Segment> parse(const QString& text)
{
    std::vector<Segment> segments;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "2-4.5|3" gives start 2, end 4.5, quadrant 3; a missing part becomes 0. Times must
        // contain no minus sign, not even in an exponent, as "-" separates them.
        const QStringList timeAndQuadrant = item.split(QLatin1Char('|'));
        const QStringList times = timeAndQuadrant.value(0).split(QLatin1Char('-'));
        segments.push_back({times.value(0).toDouble(), times.value(1).toDouble(),
                            timeAndQuadrant.value(1).toInt()});
    }
    return segments;
}

QString equal(double duration, const std::vector<int>& quadrants)
{
    QStringList items;
    const double step = duration / double(quadrants.size());
    for (std::size_t k = 0; k < quadrants.size(); ++k)
        items << QStringLiteral("%1-%2|%3")
                     .arg(double(k) * step, 0, 'g', 17)
                     .arg(double(k + 1) * step, 0, 'g', 17)
                     .arg(quadrants[k]);
    return items.join(QLatin1Char(' '));
}

void apply(MusicInfo& song, const QString& text)
{
    std::vector<double> starts, ends;
    std::vector<std::int8_t> quadrants;
    for (const Segment& s : parse(text)) {
        starts.push_back(s.start);
        ends.push_back(s.end);
        quadrants.push_back(static_cast<std::int8_t>(s.quadrant));
    }
    song.setSegmentStarts(starts);
    song.setSegmentEnds(ends);
    song.setSegmentQuadrants(quadrants);
}

} // namespace HandMadeSegments
