#pragma once

#include <QString>
#include <QStringList>

// The library folders whose import has begun and not ended yet, kept in
// "resources/import.pending", so that an import cut short (a crash, a kill, a
// close while the worker was busy) goes on at the next start. The file is the
// user's alone: it names their folders.
//
// Beside it, the song being read now ("resources/import.song") and the songs
// that were being read when earlier runs crashed ("resources/import.suspects"):
// a song that crashes the program each time it is read would otherwise crash
// every resumed import too. A crash leaves "resources/import.crashed"; a kill
// or a power cut leaves nothing, and blames no song.
class ImportMark
{
public:
    static const char* const kPath;
    static const char* const kSongPath;
    static const char* const kSuspectsPath;
    static const char* const kCrashedPath;

    // Once, at start: a fatal signal (a fault, an abort) leaves the crash
    // mark before the program ends as it would have.
    static void watchForCrashes();
    // On each thread that reads songs, and the main one: a stack of the
    // thread's own for that handler, which a stack overflow leaves no room on.
    static void watchThisThread();

    void add(const QString& folder);
    // Forgets `folder` and every folder below it.
    void remove(const QString& folder);
    // Every import ended: forgets the folders and the songs.
    void clear();
    // Only these folders are still to import; the songs' marks stay.
    void keepOnly(const QStringList& folders);
    // In the order they were added; empty when every import ended.
    QStringList folders() const;

    // Any thread; an empty name when no song is being read.
    static void setSongInHand(const QString& fileName);
    // Once per start, before resuming: the song in hand when the last run
    // crashed becomes a suspect. Returns the songs two crashes happened on.
    QStringList noteEndedRun();
};
