#include "TIRHandler.h"

#include "DiskIOBot.h"
#include "MERhandler.h"
#include "MusicInfo.h"
#include "QsLog.h"
#include "TrackingImage.h"
#include "TrackingJob.h"
#include "TrackingSummary.h"

#include <QCoreApplication>
#include <QFile>

TIRHandler::TIRHandler(QObject* parent) : QObject(parent), server(new DiskIOBot)
{
    server->moveToThread(server);
    connect(server, &DiskIOBot::jobReceived, this, &TIRHandler::sDoJob);
    // A second generator would only fight the first for its jobs.
    connect(server, &DiskIOBot::listenFailed, qApp, [] { QCoreApplication::exit(1); });
    server->start();
}

TIRHandler::~TIRHandler()
{
    delete server;
}

void TIRHandler::sDoJob(QString desc)
{
    LOG_INFO() << "[TIRHandler::sDoJob] Received job: " << desc;
    TrackingJob job;
    if (!TrackingJob::parse(desc, job))
        return;
    LOG_INFO() << "[TIRHandler::sDoJob] Starting job. Path: " << job.path
               << ", dur: " << job.duration << ", db id: " << job.id;
    taskStore.setRunningMark(desc, TrackingImage::savedState(job.id));
    // A job that cannot give its image (an unreadable file, a missing model,
    // a length the plot cannot use) is given up for good rather than retried
    // at every start, and the song is known to have none.
    switch (runJob(job.id, job.path, job.duration)) {
    case Outcome::Drawn:
        break;
    case Outcome::NoSegments:
        LOG_WARN() << "[TIRHandler::sDoJob] No tracking segments after" << kAttempts
                   << "attempts; blacklisting " << desc;
        giveUp(taskStore, desc);
        break;
    case Outcome::NoImage:
        LOG_WARN() << "[TIRHandler::sDoJob] No tracking image could be drawn; blacklisting "
                   << desc;
        giveUp(taskStore, desc);
        break;
    }
    // The buffer goes first: a death between the two leaves the mark, whose
    // note of the image tells the next start that the job was done (a job
    // left in the buffer would run again, and a kill then blame it).
    taskStore.remove(desc);
    taskStore.clearRunningMark();
    LOG_INFO() << "[TIRHandler::sDoJob] Finished job.";
}

void TIRHandler::giveUp(TaksPersistenceManager& store, const QString& desc)
{
    // An image an earlier run of the job left would say the song has one.
    // It goes first: a death between the two leaves the job running, which
    // the next start blames, never a song both drawn and refused.
    TrackingJob job;
    if (TrackingJob::parse(desc, job)) {
        QFile::remove(TrackingImage::filePath(job.id));
        QFile::remove(TrackingSummary::filePath(job.id));
    }
    if (!store.getBacklist().contains(desc))
        store.addToBlacklist(desc);
}

TIRHandler::Outcome TIRHandler::runJob(int id, const QString& path, double duration)
{
    const QString none = QLatin1String("");
    MusicInfo song(id, none, none, none, none, none, path, duration, 0.0, 0.0);
    MERhandler driver(&song, nullptr);
    // Only a prediction without segments is worth another try; an image that
    // could not be drawn or saved would fail again the same way (it logs why).
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        driver.predictTracking();
        if (song.trackingSegmentCount() > 0)
            return driver.trackingPlotAndSave() ? Outcome::Drawn : Outcome::NoImage;
    }
    return Outcome::NoSegments;
}
