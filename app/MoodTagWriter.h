#pragma once

#include <QString>

namespace TagLib {
class File;
namespace ID3v2 {
class Tag;
}
namespace Ogg {
class XiphComment;
}
namespace MP4 {
class Tag;
}
} // namespace TagLib

// Writes a song's tempo, arousal and valence into its file through TagLib,
// changing nothing else there: the tempo goes to the format's own tempo tag
// (ID3v2 TBPM, the Vorbis comment BPM, MP4 tmpo), rounded to whole beats per
// minute, and the mood to the user-defined tags AFFECTUNE_AROUSAL and
// AFFECTUNE_VALENCE (ID3v2 TXXX frames in MP3, WAV and AIFF files, Vorbis
// comments in FLAC, Ogg Vorbis, Opus and Speex files, MP4 freeform atoms),
// with three decimals and a dot whatever the locale. Other frames, tags and
// the audio stay as they were; an MP3's ID3v2 tag keeps its version. Title,
// artist and album kept only in another tag are copied into a tag it adds.
class MoodTagWriter
{
public:
    struct Values
    {
        // Beats per minute; 0 when unknown, and the file's tempo is then left alone.
        double tempo = 0.0;
        double arousal = 0.0;
        double valence = 0.0;
    };

    static const char* const kArousalKey;
    static const char* const kValenceKey;

    // "0.250", "-0.125": three decimals, a dot, never "-0.000".
    static QString valueText(double value);

    // The tags are saved into a copy in the file's folder (the folder of a
    // link's target), which then replaces the file whole, with its
    // permissions; hard links to the old file keep the old one.
    // False, with *why set, when the file is gone, cannot be read as a
    // known format, it or its folder is read-only, or the copy or the save
    // fails; the file is then as it was.
    static bool write(const QString& path, const Values& values, QString* why);

private:
    static bool writeFile(TagLib::File* file, const Values& values);
    static void setId3v2(TagLib::ID3v2::Tag* tag, const Values& values);
    static void setXiph(TagLib::Ogg::XiphComment* comment, const Values& values);
    static void setMp4(TagLib::MP4::Tag* tag, const Values& values);
};
