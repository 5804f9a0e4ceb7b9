#include "TempoLoader.h"

#include "DAOMusicInfo.h"
#include "MERhandler.h"
#include "QsLog.h"

#include <QMetaType>
#include <QThread>

TempoLoader::TempoLoader(DAOMusicInfo* dao) : QObject(nullptr), dao(dao)
{
    qRegisterMetaType<QList<TempoTable::Row>>();
}

void TempoLoader::load(const QList<TempoTable::Row>& songs)
{
    QHash<int, double> stored;
    if (dao->keepTempos())
        stored = dao->getTempos();
    QList<TempoTable::Row> tempos;
    // Songs of a library older than the table, or analysed while it was not
    // kept: their caches hold the tempo, and once stored it is read from here.
    QList<TempoTable::Row> found;
    for (const TempoTable::Row& song : songs) {
        if (QThread::currentThread()->isInterruptionRequested())
            break;
        const auto kept = stored.constFind(song.id);
        if (kept != stored.constEnd()) {
            tempos.append({song.id, song.fileName, *kept});
            continue;
        }
        const double bpm = MERhandler::cachedTempo(song.id);
        if (bpm <= 0.0)
            continue;
        found.append({song.id, song.fileName, bpm});
        tempos.append(found.last());
    }
    if (!found.isEmpty() && !dao->storeTempos(found))
        LOG_WARN() << "[TempoLoader::load] The tempos read from " << found.size()
                   << " cache files could not be stored; they are read again next time.";
    LOG_INFO() << "[TempoLoader::load] " << tempos.size() << " of " << songs.size()
               << " songs have a tempo, " << found.size() << " read from their caches.";
    emit loaded(tempos);
}
