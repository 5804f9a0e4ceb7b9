#include "AudioHandler.h"

#include "QsLog.h"
#include "TIRProcessSingleton.h"
#include "TrackingJob.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>
#include <phonon/Path>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <atomic>

namespace {

const QString kPlaceholder = QStringLiteral("ND");
constexpr qint32 kTickIntervalMs = 500;

SongMoodAnalysisFactory& defaultAnalysis()
{
    static SongMoodAnalysisFactory factory;
    return factory;
}

void sendToTrackingClient(const QString& job)
{
    // Null once the client has been terminated: the job is then dropped.
    if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
        client->sendJob(job);
}

std::atomic<bool>& defaultReadsMoodTags()
{
    static std::atomic<bool> reads{false};
    return reads;
}

TrackingJobSender& defaultSender()
{
    static TrackingJobSender sender = sendToTrackingClient;
    return sender;
}

QString fromTagLib(const TagLib::String& s)
{
    return QString::fromStdWString(s.toWString());
}

// Year and genre of the formats beside MP3, when their tags have them; an
// MP3 keeps what it always gave (the placeholders).
void readYearAndGenre(const TagLib::FileRef& file, MusicInfo* mi)
{
    const TagLib::Tag* tag = file.tag();
    if (!tag || dynamic_cast<const TagLib::MPEG::File*>(file.file()))
        return;
    if (tag->year() > 0)
        mi->setYear(QString::number(tag->year()));
    if (!tag->genre().isEmpty())
        mi->setGenre(fromTagLib(tag->genre()));
}

} // namespace

void AudioHandler::setDefaultMoodAnalysis(SongMoodAnalysisFactory factory)
{
    defaultAnalysis() = std::move(factory);
}

void AudioHandler::setDefaultTrackingJobSender(TrackingJobSender sender)
{
    defaultSender() = std::move(sender);
}

void AudioHandler::setDefaultReadsMoodTags(bool reads)
{
    defaultReadsMoodTags() = reads;
}

void AudioHandler::readMoodTags(TagLib::File* file)
{
    if (readsMoodTags)
        taggedMood = MoodTagReader::read(file, musicInfo->fileName());
}

// The values the user gave the song before, kept in its file: they are its
// current ones, beside the prediction of this analysis.
void AudioHandler::applyTaggedMood()
{
    if (!taggedMood)
        return;
    LOG_INFO() << "[AudioHandler::applyTaggedMood] " << musicInfo->fileName()
               << " carries its arousal and valence: " << taggedMood->arousal << ", "
               << taggedMood->valence;
    musicInfo->setArousal(taggedMood->arousal);
    musicInfo->setValence(taggedMood->valence);
}

QString AudioHandler::trackingJob(const MusicInfo& mi)
{
    return TrackingJob::format(mi.fileName(), mi.duration(), mi.id());
}

AudioHandler::AudioHandler(MusicInfo* mi) : musicInfo(mi)
{
    createPlayer();
    // The player also keeps the length, for seeking after Phonon has forgotten it.
    connect(
        mediaObject, &Phonon::MediaObject::totalTimeChanged, this,
        [this](qint64 ms) {
            if (ms > 0)
                knownTotalMs = ms;
        },
        Qt::DirectConnection);
    connect(mediaObject, &Phonon::MediaObject::tick, this, &AudioHandler::status,
            Qt::DirectConnection);
    connect(mediaObject, &Phonon::MediaObject::finished, this, &AudioHandler::musicHasFinished,
            Qt::DirectConnection);
}

AudioHandler::AudioHandler(QString fileName, int id)
    : metaDataDone(false), musicInfo(new MusicInfo(id, kPlaceholder, kPlaceholder, kPlaceholder,
                                                   kPlaceholder, kPlaceholder, fileName, 0, 0, 0)),
      analysisFactory(defaultAnalysis()), jobSender(defaultSender()),
      readsMoodTags(defaultReadsMoodTags())
{
    // TagLib needs no media object; reading later keeps the contract that the
    // record arrives through the event loop, after the caller has connected.
    QMetaObject::invokeMethod(this, &AudioHandler::loadTags, Qt::QueuedConnection);
}

void AudioHandler::createPlayer()
{
    mediaObject = new Phonon::MediaObject();
    audioOutput = new Phonon::AudioOutput(Phonon::MusicCategory);
    Phonon::createPath(mediaObject, audioOutput);
    // Phonon's back end resolves relative paths against its own idea of the
    // current directory; an absolute file URL is unambiguous.
    const QString path = QFileInfo(musicInfo->fileName()).absoluteFilePath();
    mediaObject->setCurrentSource(Phonon::MediaSource(QUrl::fromLocalFile(path)));
    mediaObject->setTickInterval(kTickIntervalMs);
}

AudioHandler::~AudioHandler()
{
    stopProcessing();
    if (mediaObject) {
        mediaObject->stop();
        mediaObject->clear();
    }
    delete mediaObject;
    delete audioOutput;
    // A tag reader destroyed before it reported still owns its record.
    if (!reported && !mediaObject && musicInfo)
        delete musicInfo;
}

void AudioHandler::play()
{
    if (mediaObject)
        mediaObject->play();
    playing = true;
    stopped = false;
}

void AudioHandler::pause()
{
    if (mediaObject)
        mediaObject->pause();
    playing = false;
}

void AudioHandler::stop()
{
    if (mediaObject)
        mediaObject->stop();
    emit playPosUpdated(0);
    playing = false;
    stopped = true;
}

qreal AudioHandler::position() const
{
    return mediaObject ? static_cast<qreal>(mediaObject->currentTime()) / 1000.0 : 0.0;
}

void AudioHandler::seek(qreal percent)
{
    if (!mediaObject)
        return;
    qint64 total = mediaObject->totalTime();
    if (total <= 0)
        total = knownTotalMs;
    if (total <= 0)
        return;
    mediaObject->seek(static_cast<qint64>(percent * static_cast<qreal>(total)));
}

void AudioHandler::setVolume(qreal v)
{
    if (audioOutput)
        audioOutput->setVolume(v);
}

void AudioHandler::stopProcessing()
{
    if (audioOutput) {
        audioOutput->blockSignals(true);
        audioOutput->disconnect();
    }
    if (mediaObject) {
        mediaObject->blockSignals(true);
        mediaObject->disconnect();
    }
    // Also silences the pending tag read: gotReady is a signal of this object.
    blockSignals(true);
    disconnect();
}

void AudioHandler::status(qint64 time)
{
    emit playPosUpdated(static_cast<qreal>(time) / 1000.0);
}

void AudioHandler::musicHasFinished()
{
    emit finished();
}

void AudioHandler::totalTimeChanged(qint64 ms)
{
    musicInfo->setDuration(static_cast<double>(ms) / 1000.0);
}

void AudioHandler::loadTags()
{
    // A worker that is shutting down skips its remaining songs at once.
    if (reported || signalsBlocked() || QThread::currentThread()->isInterruptionRequested())
        return;
    emit startsReading(musicInfo);
    const QByteArray path = QFile::encodeName(musicInfo->fileName());
    TagLib::FileRef file(path.constData(), true, TagLib::AudioProperties::Average);
    // No audio properties or no length: nothing a player or the analysis could use.
    if (file.isNull() || !file.audioProperties() ||
        file.audioProperties()->lengthInMilliseconds() <= 0) {
        LOG_WARN() << "[AudioHandler::loadTags] cannot read" << musicInfo->fileName();
        affectuneStateChanged(Phonon::ErrorState, Phonon::LoadingState);
        return;
    }
    metaData.clear();
    const TagLib::PropertyMap props = file.file()->properties();
    for (const char* key : {"TITLE", "ARTIST", "ALBUM"}) {
        const auto it = props.find(key);
        if (it != props.end())
            metaData.insert(QString::fromLatin1(key),
                            it->second.isEmpty() ? QString() : fromTagLib(it->second.front()));
    }
    readYearAndGenre(file, musicInfo);
    readMoodTags(file.file());
    tagTotalMs = file.audioProperties()->lengthInMilliseconds();
    songMetaDataChanged();
}

void AudioHandler::songMetaDataChanged()
{
    // Players start done; a tag reader handles its meta-data once.
    if (metaDataDone)
        return;
    metaDataDone = true;
    reported = true;

    if (metaData.contains(QStringLiteral("TITLE")))
        musicInfo->setTitle(metaData.value(QStringLiteral("TITLE")));
    if (metaData.contains(QStringLiteral("ARTIST")))
        musicInfo->setArtist(metaData.value(QStringLiteral("ARTIST")));
    if (metaData.contains(QStringLiteral("ALBUM")))
        musicInfo->setAlbum(metaData.value(QStringLiteral("ALBUM")));
    // A song without a title would stay out of every view: name it after its file.
    if (musicInfo->title().isEmpty() || musicInfo->title() == kPlaceholder)
        musicInfo->setTitle(QFileInfo(musicInfo->fileName()).completeBaseName());
    musicInfo->setDuration(static_cast<double>(tagTotalMs) / 1000.0);

    std::unique_ptr<SongMoodAnalysis> analysis;
    if (analysisFactory)
        analysis = analysisFactory(musicInfo);
    if (analysis)
        analysis->predictMood();
    musicInfo->setPredictedArousal(musicInfo->arousal());
    musicInfo->setPredictedValence(musicInfo->valence());
    applyTaggedMood();

    // The receiver may store the record and set its id, which the job carries.
    emit gotReady(musicInfo);

    if (analysis)
        analysis->saveFeatureCache();
    // A record the receiver did not store (its file is already in the
    // library) has no id an image could be named after.
    if (jobSender && musicInfo->id() >= 0)
        jobSender(trackingJob(*musicInfo));
    analysis.reset();
    emit released(musicInfo);
    deleteLater();
}

void AudioHandler::affectuneStateChanged(Phonon::State newstate, Phonon::State /*oldstate*/)
{
    if (metaDataDone || reported || newstate != Phonon::ErrorState)
        return;
    reported = true;
    emit gotReady(musicInfo);
    emit released(musicInfo);
    deleteLater();
}
