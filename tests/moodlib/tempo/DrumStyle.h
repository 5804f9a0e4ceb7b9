#pragma once

#include "DrumPattern.h"

#include <string>
#include <vector>

// A named piece for the tempo tests and the evaluation; tempo, rate, length
// and seed are set by the caller.
struct DrumStyle
{
    std::string name;
    DrumPattern pattern;
};

// Drum loops with the kick on 1 and 3 and on every beat, a band (kick on
// every beat, a loud snare, pad and bass), harmony and bass alone, swing,
// syncopation and a quiet sparse piano over a pad.
std::vector<DrumStyle> drumStyles();
