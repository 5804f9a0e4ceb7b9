/*
 * Turns a song into the values a media-control client reads from the session bus: an object path,
 * a length in microseconds and a map of tags. of() assembles the map from the other functions
 * here, while trackId and lengthUs also serve the player adaptor when it checks and scales
 * positions. No song data is kept between calls.
 */
#include "MprisMetadata.h"

#include "MERhandler.h"
#include "MusicInfo.h"

#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

const QString MprisMetadata::kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

namespace {

const QString kPlaceholder = QStringLiteral("ND");

bool isKnown(const QString& tag)
{
    return !tag.isEmpty() && tag != kPlaceholder;
}

} // namespace

QDBusObjectPath MprisMetadata::trackId(const MusicInfo* mi)
{
    // A negative id must not reach the path below: D-Bus object paths cannot contain a minus sign.
    if (!mi || mi->id() < 0)
        return QDBusObjectPath(kNoTrack);
    return QDBusObjectPath(QStringLiteral("/org/affectune/Affectune/track/%1").arg(mi->id()));
}

qint64 MprisMetadata::lengthUs(const MusicInfo* mi)
{
    // The negated comparison also catches NaN, which a plain <= 0.0 would let through.
    if (!mi || !(mi->duration() > 0.0) || !std::isfinite(mi->duration()))
        return 0;
    return static_cast<qint64>(std::llround(mi->duration() * 1e6));
}

QString MprisMetadata::fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString MprisMetadata::trackingImage(const MusicInfo& mi)
{
    return QString::fromLatin1(MERhandler::kTrackingImageDir) + QString::number(mi.id()) +
           QStringLiteral(".PNG");
}

QVariantMap MprisMetadata::of(const MusicInfo* mi)
{
    QVariantMap map;
    if (!mi)
        return map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(mi)));
    // An unknown length leaves the key out instead of announcing a song of 0 µs.
    if (const qint64 length = lengthUs(mi))
        map.insert(QStringLiteral("mpris:length"), length);
    if (isKnown(mi->title()))
        map.insert(QStringLiteral("xesam:title"), mi->title());
    if (isKnown(mi->artist()))
        map.insert(QStringLiteral("xesam:artist"), QStringList{mi->artist()});
    if (isKnown(mi->album()))
        map.insert(QStringLiteral("xesam:album"), mi->album());
    map.insert(QStringLiteral("xesam:url"), fileUrl(mi->fileName()));
    if (mi->id() >= 0 && QFileInfo(trackingImage(*mi)).isFile())
        map.insert(QStringLiteral("mpris:artUrl"), fileUrl(trackingImage(*mi)));
    return map;
}
