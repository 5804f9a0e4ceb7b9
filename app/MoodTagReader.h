#pragma once

#include <QString>

#include <optional>

namespace TagLib {
class File;
class PropertyMap;
} // namespace TagLib

// The arousal and valence a file carries in its AFFECTUNE_AROUSAL and
// AFFECTUNE_VALENCE tags, as MoodTagWriter writes them, read from the
// format-independent properties TagLib gives for any file.
class MoodTagReader
{
public:
    struct Mood
    {
        double arousal = 0.0;
        double valence = 0.0;
    };

    // Both values when both tags hold a number in [-1, 1] (a dot for the
    // decimals, whatever the locale); none otherwise. A tag present but not
    // usable gets a log line naming `fileName`; a file with neither is quiet.
    static std::optional<Mood> read(const TagLib::PropertyMap& properties, const QString& fileName);
    // The same from a file's properties, with an MP4 file's freeform atoms,
    // which TagLib leaves out of them.
    static std::optional<Mood> read(TagLib::File* file, const QString& fileName);

private:
    static std::optional<double> value(const TagLib::PropertyMap& properties, const char* key,
                                       const QString& fileName, bool* present);
};
