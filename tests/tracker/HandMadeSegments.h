#pragma once

#include <QString>

#include <vector>

class MusicInfo;

// Tracking segments made by hand, written the way the generator logs them:
// "start-end|quadrant" items separated by blanks, e.g. "0-2|1 2-4.5|3".
namespace HandMadeSegments {

struct Segment
{
    double start;
    double end;
    int quadrant;
};

std::vector<Segment> parse(const QString& text);
// Equal segments over `duration`, one per quadrant, in order.
QString equal(double duration, const std::vector<int>& quadrants);
// Replaces the song's segment starts, ends and quadrants.
void apply(MusicInfo& song, const QString& text);

} // namespace HandMadeSegments
