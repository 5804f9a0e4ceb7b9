/*
 * Answers media-control calls from the session bus by reading the song list and using the press
 * slots of the player bar. Seeks bypass the bar: a position in microseconds becomes a fraction of
 * the song's length and goes to the list. The list's seeked signal travels the other way, through
 * songSeeked, and leaves as microseconds. With no active song the status is Stopped, the metadata
 * empty and the position 0.
 */
#include "MprisPlayerAdaptor.h"

#include "MprisMetadata.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "QsLog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <cmath>

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* exported, MusicListContainer* songs,
                                       MusicPlayerControls* controls)
    : QDBusAbstractAdaptor(exported), songs(songs), controls(controls)
{
    connect(songs, &MusicListContainer::seeked, this, &MprisPlayerAdaptor::songSeeked);
}

QStringList MprisPlayerAdaptor::notifiedProperties()
{
    return {QStringLiteral("PlaybackStatus"), QStringLiteral("Shuffle"),
            QStringLiteral("Metadata"),       QStringLiteral("Volume"),
            QStringLiteral("CanGoNext"),      QStringLiteral("CanGoPrevious"),
            QStringLiteral("CanPlay"),        QStringLiteral("CanPause"),
            QStringLiteral("CanSeek")};
}

MusicInfo* MprisPlayerAdaptor::activeSong() const
{
    // Stopped wins over whatever song the list still holds as current.
    return songs->hasStopped() ? nullptr : songs->currentSong();
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    if (!activeSong())
        return QStringLiteral("Stopped");
    return songs->isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

bool MprisPlayerAdaptor::shuffle() const
{
    return songs->isShuffleOn();
}

void MprisPlayerAdaptor::setShuffle(bool on)
{
    // pressShuffle takes no target state, so it is pressed only when the state has to change.
    if (on != songs->isShuffleOn())
        controls->pressShuffle();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return MprisMetadata::of(activeSong());
}

double MprisPlayerAdaptor::volume() const
{
    return controls->volumeLevel();
}

void MprisPlayerAdaptor::setVolume(double level)
{
    // Negative means silence; a value that is no number changes nothing.
    if (std::isnan(level))
        return;
    controls->setVolumeLevel(level);
}

qlonglong MprisPlayerAdaptor::position() const
{
    if (!activeSong())
        return 0;
    const qreal seconds = songs->playPosition();
    // A negative or NaN position reads as 0; 1.5 seconds reads as 1500000.
    return seconds > 0.0 ? static_cast<qlonglong>(std::llround(seconds * 1e6)) : 0;
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return songs->shownCount() > 0;
}

bool MprisPlayerAdaptor::canPlay() const
{
    // Asks the list rather than activeSong, so that playback can be offered while stopped.
    return songs->currentSong() || songs->shownCount() > 0;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return MprisMetadata::lengthUs(activeSong()) > 0;
}

void MprisPlayerAdaptor::Next()
{
    controls->pressFoward();
}

void MprisPlayerAdaptor::Previous()
{
    controls->pressBackward();
}

void MprisPlayerAdaptor::Pause()
{
    // The same slot serves play and pause, so without this test Pause could start a paused song.
    if (songs->isPlaying())
        controls->pressPlayPause();
}

void MprisPlayerAdaptor::PlayPause()
{
    controls->pressPlayPause();
}

void MprisPlayerAdaptor::Stop()
{
    if (activeSong())
        controls->pressStop();
}

void MprisPlayerAdaptor::Play()
{
    if (!songs->isPlaying())
        controls->pressPlayPause();
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    const qint64 length = MprisMetadata::lengthUs(activeSong());
    if (length <= 0)
        return;
    const qlonglong now = position();
    // Past the end is the next song; before the start is the start. Compared
    // before adding, as a caller's offset may be as large as the type holds.
    if (Offset > length - now) {
        controls->pressFoward();
        return;
    }
    // In a song of 200000000 µs at 30000000, an Offset of -50000000 lands on 0 and one of 20000000
    // on 50000000. An Offset of exactly the time left seeks to the end.
    jumpTo(Offset < -now ? 0 : now + Offset, length);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    MusicInfo* song = activeSong();
    const qint64 length = MprisMetadata::lengthUs(song);
    // A stale track id or a position outside the song: ignored, as MPRIS asks.
    if (!song || TrackId != MprisMetadata::trackId(song) || Position < 0 || Position > length ||
        length <= 0) {
        LOG_DEBUG() << "[MprisPlayerAdaptor::SetPosition] Ignored: not the current song or "
                       "outside it";
        return;
    }
    jumpTo(Position, length);
}

// Callers must rule out a zero length first and keep us within 0 and length, so the fraction stays
// between 0 and 1: 50000000 of 200000000 gives 0.25.
void MprisPlayerAdaptor::jumpTo(qlonglong us, qint64 length)
{
    songs->seek(static_cast<qreal>(us) / static_cast<qreal>(length));
}

void MprisPlayerAdaptor::songSeeked(qreal percent)
{
    // percent is a fraction of the whole, not a number up to 100. Without a known length it cannot
    // be converted, and no signal goes out.
    const qint64 length = MprisMetadata::lengthUs(activeSong());
    if (length > 0)
        emit Seeked(static_cast<qlonglong>(std::llround(percent * static_cast<qreal>(length))));
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri, const QDBusMessage& message)
{
    Q_UNUSED(Uri)
    LOG_INFO() << "[MprisPlayerAdaptor::OpenUri] Refused: songs are added with Manage Folders";
    // Keeps Qt from sending its own success reply when the slot returns; the error sent below is
    // then the one answer.
    message.setDelayedReply(true);
    QDBusConnection::sessionBus().send(message.createErrorReply(
        QDBusError::NotSupported, QStringLiteral("Affectune plays the songs of its library only; "
                                                 "add a folder with File > Manage Folders")));
}
