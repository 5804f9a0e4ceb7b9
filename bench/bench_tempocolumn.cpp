// How long the tempo of a library takes to reach the song table.
// Usage: bench_tempocolumn [library size]   (default 10000)
//
// A fresh library of that many songs, each with a whole-song feature cache
// file as the analysis writes it, is opened as the program opens it. Timed:
//  1. the first start with the tempo shown: the loader's thread finds no
//     tempo table, reads every cache file and stores the tempos;
//  2. a later start: the tempos come from the library's table;
//  3. on the GUI thread, the tempos given to the records and the table
//     refilled and sorted by BPM (the only part the window waits for).
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "MusicInfoTable.h"
#include "SQLiteDAOMusicInfo.h"
#include "SongTableModel.h"
#include "TempoLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstdio>
#include <memory>

namespace {

// As many values as the shipped normalization table has features.
const int kFeatures = 133;

QString fileOf(int i)
{
    return QStringLiteral("/home/user/Music/Artist %1/%2 - Track.mp3").arg(i % 400).arg(i);
}

bool prefill(int count)
{
    const QString name = QStringLiteral("bench-prefill");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral("resources/mood.db"));
        ok = db.open() && db.transaction();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("INSERT INTO artists VALUES (0, 'Artist');")) &&
             query.exec(QStringLiteral("INSERT INTO genres VALUES (0, 'Genre');"));
        QSqlQuery song(db);
        song.prepare(QStringLiteral("INSERT INTO songs VALUES (?, 0, 0, ?, ?, '2000', 200.0);"));
        QSqlQuery axis(db);
        axis.prepare(QStringLiteral(
            "INSERT INTO continuous_classification_values VALUES (?, 1, ?, 1, 0.1, 0.1);"));
        for (int i = 0; ok && i < count; ++i) {
            song.addBindValue(i);
            song.addBindValue(fileOf(i));
            song.addBindValue(QStringLiteral("Song %1").arg(i));
            ok = song.exec();
            for (int a = 1; ok && a <= 2; ++a) {
                axis.addBindValue(a);
                axis.addBindValue(i);
                ok = axis.exec();
            }
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void writeCaches(int count)
{
    QDir().mkpath(QLatin1String(MERhandler::kCacheDir));
    Sentio::song_data record;
    record.song = "track.mp3";
    record.windowed = 0;
    record.samples = 44100 * 200;
    record.rate = 44100;
    record.slice = 17226;
    record.nFeatures = kFeatures;
    record.vectors.assign(1, std::vector<double>(kFeatures, 0.123456));
    for (int i = 0; i < count; ++i) {
        record.vectors[0].back() = 60.0 + (i * 7) % 120;
        Sentio::MoodExtractor::SaveSongData(record, MERhandler::cacheFilePath(i).toStdString());
    }
}

// From the request on the GUI thread to the tempos arriving back there.
QHash<int, double> timedLoad(DAOMusicInfo* dao, const MusicInfoList& songs, const char* what)
{
    QThread thread;
    TempoLoader loader(dao);
    loader.moveToThread(&thread);
    thread.start();
    QList<TempoTable::Row> rows;
    for (const MusicInfo* mi : songs)
        rows.append({mi->id(), mi->fileName(), 0.0});
    QHash<int, double> tempos;
    bool done = false;
    QObject::connect(&loader, &TempoLoader::loaded, qApp, [&](QList<TempoTable::Row> t) {
        for (const TempoTable::Row& row : t)
            tempos.insert(row.id, row.bpm);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(
        &loader, [&loader, rows] { loader.load(rows); }, Qt::QueuedConnection);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%-44s %6d tempos in %8.1f ms\n", what, int(tempos.size()),
                clock.nsecsElapsed() / 1e6);
    thread.quit();
    thread.wait();
    return tempos;
}

void timedTable(const MusicInfoList& songs, const QHash<int, double>& tempos)
{
    MusicInfoTable table{MusicInfoList()};
    table.setTempoShown(true);
    table.resize(800, 600);
    QElapsedTimer clock;
    clock.start();
    for (MusicInfo* mi : songs)
        mi->setTempo(tempos.value(mi->id()));
    table.tableView()->horizontalHeader()->setSortIndicator(SongTableModel::TempoColumn,
                                                            Qt::AscendingOrder);
    table.setMusicList(songs, true);
    std::printf("%-44s %6d rows   in %8.1f ms\n", "GUI thread: tempos given, table sorted by BPM",
                table.rowCount(), clock.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef NDEBUG
    std::printf("optimised build\n");
#else
    std::printf("debug build: figures not worth quoting\n");
#endif
    const int size = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("resources/scripts"));
    QDir::setCurrent(dir.path());
    QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/scripts/create_database.sql"),
                QStringLiteral("resources/scripts/create_database.sql"));
    {
        SQLiteDAOMusicInfo create;
    }
    if (!prefill(size)) {
        std::printf("the library could not be made\n");
        return 1;
    }
    writeCaches(size);
    std::printf("library of %d songs, each with a cache file of %d features\n", size, kFeatures);

    SQLiteDAOMusicInfo dao;
    const MusicInfoList songs = dao.getAllSongs();
    timedLoad(&dao, songs, "first start: every tempo from its cache file");
    const QHash<int, double> tempos =
        timedLoad(&dao, songs, "later start: the tempos from the library");
    timedTable(songs, tempos);
    qDeleteAll(songs);
    return 0;
}
