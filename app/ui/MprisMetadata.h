#pragma once

#include <QString>
#include <QVariantMap>

class MusicInfo;
class QDBusObjectPath;

// The song as the MPRIS interface describes a track. Its track id is made
// from the song's database id alone, so no tag or file name can shape it.
class MprisMetadata
{
public:
    // The MPRIS "no track" path, for no song or one not stored yet.
    static const QString kNoTrack;

    // "/org/affectune/Affectune/track/<id>" for a stored song, else kNoTrack.
    static QDBusObjectPath trackId(const MusicInfo* mi);
    // Track id, length (µs), title, artists, album, file URL and, once it is
    // drawn, the tracking image's URL; empty without a song. Tags still "ND"
    // or empty are left out.
    static QVariantMap of(const MusicInfo* mi);
    // The song's length in µs; 0 when unknown.
    static qint64 lengthUs(const MusicInfo* mi);
    // A file:// URL of the path made absolute, every unsafe byte %-encoded.
    static QString fileUrl(const QString& path);
    // The song's tracking image, which Curvewright draws under its id.
    static QString trackingImage(const MusicInfo& mi);
};
