#pragma once

#include <QList>
#include <QString>

// Files named ".mp3" that are not the songs their names promise, laid out the
// way damaged folders hold them: empty, cut short at several points, noise,
// tags without audio, a WAV renamed, tags and headers whose sizes lie, a
// single frame, a FIFO, a dangling link, and two that vanish while the
// library is read. Built from one sound MP3 (and its WAV) made by lame.
namespace BadMp3s {

// What a file holds for an analysis to find.
enum class Content
{
    Nothing, // no audio frame at all: no features can come from it
    Garbage, // bytes a decoder may or may not take for frames
    Music    // at least two seconds of the real song among the damage
};

struct File
{
    QString name;
    Content content;
    // The most real audio the file holds, in seconds (Music files).
    double seconds = 0;
};

// Read last in its folder: it goes once the walk is over, before its tags are read.
extern const char* const kVanishesBeforeRead;
// It goes once its song is analysed and stored, before its image is drawn.
extern const char* const kVanishesBeforeDrawn;

// Writes every file into `dir`, using `scratch` for lame's work; an empty list
// when one could not be made.
QList<File> write(const QString& dir, const QString& scratch);

} // namespace BadMp3s
