#pragma once

#include "MoodTagReader.h"
#include "MusicInfo.h"
#include "SongMoodAnalysis.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <phonon/phononnamespace.h>

#include <functional>
#include <memory>
#include <optional>

namespace TagLib {
class File;
}

namespace Phonon {
class MediaObject;
class AudioOutput;
} // namespace Phonon

// Makes the analysis for one record (not owned by the analysis); may return null
// when there is no analysis to run.
using SongMoodAnalysisFactory = std::function<std::unique_ptr<SongMoodAnalysis>(MusicInfo*)>;
// Hands one tracking job text ("path|duration|id") to the tracking image generator.
using TrackingJobSender = std::function<void(const QString& job)>;

// One song, either played (player) or read for its tags and analysed (tag reader).
//
// A player wraps a Phonon media object and audio output; it never owns its record.
// A tag reader reads the tags and length with TagLib, on its own thread's event
// loop after construction, so gotReady always arrives later, exactly once, also
// for a file that cannot be opened; it then deletes itself, and the record
// belongs to whoever received gotReady.
//
// Positions and durations are emitted and stored in seconds; seek positions are
// fractions of the total time.
class AudioHandler : public QObject
{
    Q_OBJECT

public:
    // Player of `mi`, which must outlive it.
    explicit AudioHandler(MusicInfo* mi);
    // Tag reader of `fileName`: a new record with id `id` and "ND" tags.
    AudioHandler(QString fileName, int id);
    ~AudioHandler() override;

    bool isPlaying() const { return playing; }
    // True after stop() until play(): a stopped player is not a paused one.
    bool hasStopped() const { return stopped; }
    // Where playback is, in seconds; 0 for a tag reader.
    qreal position() const;
    MusicInfo* getMusicInfo() const { return musicInfo; }
    // Null for a tag reader.
    Phonon::MediaObject* media() const { return mediaObject; }

    // Process-wide hooks for tag readers; set once at start-up. Without an
    // analysis factory no prediction runs (the placeholder values are kept);
    // the default job sender is the tracking service client.
    static void setDefaultMoodAnalysis(SongMoodAnalysisFactory factory);
    static void setDefaultTrackingJobSender(TrackingJobSender sender);
    // Whether tag readers made from now on take the arousal and valence a
    // file carries in its mood tags as the song's current values (the
    // prediction still runs and gives the predicted ones). Any thread.
    static void setDefaultReadsMoodTags(bool reads);
    // The same for this handler only; before control returns to the event loop.
    void setMoodAnalysis(SongMoodAnalysisFactory factory) { analysisFactory = std::move(factory); }
    void setTrackingJobSender(TrackingJobSender sender) { jobSender = std::move(sender); }

    // The job text of a record: path, duration (6 significant digits), id.
    static QString trackingJob(const MusicInfo& mi);

signals:
    void playPosUpdated(qreal newPos);
    void finished();
    // A tag reader begins to read and analyse its file; precedes gotReady.
    void startsReading(MusicInfo* mi);
    void gotReady(MusicInfo* mi);
    // A tag reader is done with the record it reported: whoever took it may
    // now hand it on. Follows gotReady, once.
    void released(MusicInfo* mi);

public slots:
    void play();
    void pause();
    void stop();
    void seek(qreal percent);
    void songMetaDataChanged();
    void setVolume(qreal v);
    void stopProcessing();

private slots:
    void status(qint64 time);
    void musicHasFinished();
    void totalTimeChanged(qint64 ms);
    void affectuneStateChanged(Phonon::State newstate, Phonon::State oldstate);
    // Tag reader: reads the file with TagLib, then handles its meta-data or fails.
    void loadTags();

private:
    void createPlayer();
    void readMoodTags(TagLib::File* file);
    void applyTaggedMood();

    bool playing = false;
    bool stopped = true;
    Phonon::MediaObject* mediaObject = nullptr;
    Phonon::AudioOutput* audioOutput = nullptr;
    QMap<QString, QString> metaData;
    bool metaDataDone = true;
    MusicInfo* musicInfo = nullptr;

    // Phonon reports -1 from totalTime() once the song has finished.
    qint64 knownTotalMs = -1;
    qint64 tagTotalMs = 0;
    // A tag reader's handling and its failure each happen once.
    bool reported = false;
    SongMoodAnalysisFactory analysisFactory;
    TrackingJobSender jobSender;
    bool readsMoodTags = false;
    std::optional<MoodTagReader::Mood> taggedMood;
};
