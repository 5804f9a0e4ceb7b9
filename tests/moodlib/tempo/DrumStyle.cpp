/*
 * Builds the list by editing one working pattern and storing a copy at each step, so settings
 * carry over until the pattern is reset and statement order matters.
 */
#include "DrumStyle.h"

std::vector<DrumStyle> drumStyles()
{
    using Kick = DrumPattern::Kick;
    using Bass = DrumPattern::Bass;
    std::vector<DrumStyle> list;
    DrumPattern p;
    list.push_back({"drums, kick on 1 and 3", p});
    p.kick = Kick::EveryBeat;
    list.push_back({"drums, kick every beat", p});
    p.pad = true;
    p.bass = Bass::EveryBeat;
    p.snareLevel = 2.0f; // as a mix has it: the snare's rattle outweighs the kick
    // The tempo tests look this entry up by its exact name and abort without it.
    list.push_back({"band, kick every beat", p});
    p.kick = Kick::None;
    p.snareLevel = 0.0f;
    p.hihatLevel = 0.0f;
    list.push_back({"harmony and bass", p});
    p = DrumPattern();
    p.swing = 2.0 / 3.0;
    p.pad = true;
    p.bass = Bass::Syncopated;
    list.push_back({"swing", p});
    // Pad and syncopated bass stay on from the swing piece; only the off-beat returns to straight.
    p.swing = 0.5;
    p.kick = Kick::Syncopated;
    list.push_back({"syncopation", p});
    p = DrumPattern();
    p.kick = Kick::None;
    p.snareLevel = 0.0f;
    p.hihatLevel = 0.0f;
    p.pad = true;
    p.sparsePiano = true;
    p.gain = 0.1f; // -20 dB
    list.push_back({"quiet sparse piano", p});
    return list;
}
