#pragma once

class QSettings;

// The additions beyond the first version, each off until the user turns it on
// in the Definitions window, so a library behaves as before unless asked.
struct FeatureSwitches
{
    // FLAC, Ogg Vorbis, Opus and WAV files join the walk beside MP3s.
    bool moreFormats = false;
    // The song table's BPM column and the search bar's bpm terms.
    bool showTempo = false;
    // Tempo, arousal and valence written into the files, and read on import.
    bool writeMoodTags = false;
    // The playing song's tracking image under the position slider.
    bool trackingSeekBar = false;
    // After an import, the least certain songs offered for placing.
    bool placeNext = false;
    // Retrained models replace the user's only when they do no worse.
    bool guardedRetrain = false;
    // Play, pause, skip and the playing song on the desktop's media controls.
    bool mediaControls = false;

    // From and to the settings group already open in settings.
    static FeatureSwitches read(const QSettings& settings);
    void write(QSettings& settings) const;

    bool operator==(const FeatureSwitches& other) const;
    bool operator!=(const FeatureSwitches& other) const { return !(*this == other); }
};
