#pragma once

#include "TaksPersistenceManager.h"

#include <QObject>
#include <QString>

class DiskIOBot;

// Runs the tracking jobs on the main thread, one at a time, in the order the
// job server passes them on.
class TIRHandler : public QObject
{
    Q_OBJECT

public:
    // Runs that yield no tracking segments before a job is given up.
    static constexpr int kAttempts = 3;

    explicit TIRHandler(QObject* parent);
    ~TIRHandler() override;

    // Blacklists a job for good (once) and removes any image of its song.
    static void giveUp(TaksPersistenceManager& store, const QString& desc);

public slots:
    void sDoJob(QString desc);

private:
    enum class Outcome
    {
        Drawn,
        NoSegments,
        NoImage
    };
    Outcome runJob(int id, const QString& path, double duration);

    DiskIOBot* server;
    TaksPersistenceManager taskStore;
};
