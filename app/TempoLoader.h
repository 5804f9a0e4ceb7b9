#pragma once

#include "TempoTable.h"

#include <QList>
#include <QObject>

class DAOMusicInfo;

// Brings the songs' tempos to the table without holding up the window: on its
// own thread it reads the tempos the library keeps and, for songs that have
// none stored yet, reads them from their feature cache files and stores them.
class TempoLoader : public QObject
{
    Q_OBJECT
public:
    // The database is not owned and must outlive the loader's thread.
    explicit TempoLoader(DAOMusicInfo* dao);

    // On the loader's thread: the tempos of `songs` (id and file name of
    // each). Emits loaded() once, also when nothing was found, with a row
    // for each song of `songs` that has a tempo, naming the file asked for:
    // a number given to another song since stands for another file.
    void load(const QList<TempoTable::Row>& songs);

signals:
    void loaded(QList<TempoTable::Row> tempos);

private:
    DAOMusicInfo* dao;
};
