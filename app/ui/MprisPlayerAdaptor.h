#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MusicInfo;
class QDBusMessage;
class MusicListContainer;
class MusicPlayerControls;

// org.mpris.MediaPlayer2.Player: the window's transport bar on the bus. Every
// command goes the way the bar's own buttons go (the controls' press slots),
// so the window and the bus never disagree. Loop status is "Playlist" and
// fixed, as next wraps from the last song to the first; the rate is fixed at
// 1. OpenUri is refused: a caller on the bus must not make the program open
// files of its choosing.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoNext)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayerAdaptor(QObject* exported, MusicListContainer* songs, MusicPlayerControls* controls);

    // The properties whose changes clients are told of (Position is not one:
    // clients follow it from Seeked and the rate).
    static QStringList notifiedProperties();

    QString playbackStatus() const;
    QString loopStatus() const { return QStringLiteral("Playlist"); }
    double rate() const { return 1.0; }
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double level);
    // µs into the current song.
    qlonglong position() const;
    bool canGoNext() const;
    bool canPlay() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // Answers with org.freedesktop.DBus.Error.NotSupported.
    void OpenUri(const QString& Uri, const QDBusMessage& message);

signals:
    void Seeked(qlonglong Position);

private slots:
    void songSeeked(qreal percent);

private:
    // The song playing or paused; null when stopped.
    MusicInfo* activeSong() const;
    // Jumps to `us` µs into the current song, which is `length` µs long.
    void jumpTo(qlonglong us, qint64 length);

    MusicListContainer* songs;
    MusicPlayerControls* controls;
};
