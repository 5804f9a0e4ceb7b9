// Times addSong and getAllSongs on music databases of given sizes.
// Usage: bench_musicdb [--through-dao] [library size...]   (default sizes 10000 100000)
//
// For each size a fresh database is filled to the size less the last 1000 songs by a
// bulk insert on a connection of its own (the rows addSong would write), then the last
// 1000 songs go through addSong, each timed: their median is the cost of one add at
// that size. --through-dao fills the whole library through addSong instead, printing
// the times block by block. Then three reads of the whole library are timed.
#include "SQLiteDAOMusicInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const int kTimedAdds = 1000;
const int kArtists = 400;
const int kGenres = 20;

QString artistName(int i)
{
    return QStringLiteral("Artist %1").arg(i % kArtists);
}

QString genreName(int i)
{
    return QStringLiteral("Genre %1").arg(i % kGenres);
}

MusicInfo* benchSong(int i)
{
    auto* mi =
        new MusicInfo(-1, artistName(i), QStringLiteral("Song number %1").arg(i), QString(),
                      QString::number(1960 + i % 60), genreName(i),
                      QStringLiteral("/home/user/Music/%1/Album %2/%3 - Track.mp3")
                          .arg(artistName(i))
                          .arg(i % 13)
                          .arg(i),
                      120.0 + i % 300 + 0.4, (i % 200) / 100.0 - 1.0, (i % 150) / 75.0 - 1.0);
    mi->setPredictedArousal(mi->arousal());
    mi->setPredictedValence(mi->valence());
    return mi;
}

// Mean, median and largest of a block of per-song times, in milliseconds.
void printBlock(int first, std::vector<double> ms)
{
    const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
    std::sort(ms.begin(), ms.end());
    std::printf("  songs %6d-%6d: mean %7.3f ms  median %7.3f ms  max %7.3f ms\n", first,
                first + int(ms.size()) - 1, total / ms.size(), ms[ms.size() / 2], ms.back());
}

// Adds songs first..end-1 through the DAO, printing one line per block of adds.
void addThroughDao(SQLiteDAOMusicInfo& dao, int first, int end, int block)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = first; i < end; ++i) {
        std::unique_ptr<MusicInfo> mi(benchSong(i));
        timer.start();
        dao.addSong(mi.get());
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (mi->id() != i)
            std::printf("song %d got id %d\n", i, mi->id());
        if (int(times.size()) == block || i == end - 1) {
            printBlock(i + 1 - int(times.size()), times);
            times.clear();
        }
    }
}

bool execAll(QSqlQuery& query, const char* what)
{
    if (query.exec())
        return true;
    std::printf("prefill %s: %s\n", what, qPrintable(query.lastError().text()));
    return false;
}

// Writes songs 0..count-1 with their names and classification rows in one transaction,
// as addSong would have stored them.
bool prefillRows(QSqlDatabase& db, int count)
{
    QSqlQuery name(db);
    for (int i = 0; i < std::min(count, kArtists); ++i) {
        name.prepare(QStringLiteral("INSERT INTO artists VALUES (?, ?);"));
        name.addBindValue(i);
        name.addBindValue(artistName(i));
        if (!execAll(name, "artist"))
            return false;
    }
    for (int i = 0; i < std::min(count, kGenres); ++i) {
        name.prepare(QStringLiteral("INSERT INTO genres VALUES (?, ?);"));
        name.addBindValue(i);
        name.addBindValue(genreName(i));
        if (!execAll(name, "genre"))
            return false;
    }
    QSqlQuery song(db);
    song.prepare(QStringLiteral("INSERT INTO songs VALUES (?, ?, ?, ?, ?, ?, ?);"));
    QSqlQuery axis(db);
    axis.prepare(
        QStringLiteral("INSERT INTO continuous_classification_values VALUES (?, 1, ?, 1, ?, ?);"));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<MusicInfo> mi(benchSong(i));
        for (const QVariant& v :
             {QVariant(i), QVariant(i % kArtists), QVariant(i % kGenres), QVariant(mi->fileName()),
              QVariant(mi->title()), QVariant(mi->year()), QVariant(mi->duration())})
            song.addBindValue(v);
        if (!execAll(song, "song"))
            return false;
        for (int a = 1; a <= 2; ++a) {
            const double value = a == 1 ? mi->arousal() : mi->valence();
            for (const QVariant& v : {QVariant(a), QVariant(i), QVariant(value), QVariant(value)})
                axis.addBindValue(v);
            if (!execAll(axis, "classification"))
                return false;
        }
    }
    return true;
}

bool prefill(int count)
{
    const QString name = QStringLiteral("bench-prefill");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral("resources/mood.db"));
        ok = db.open() && db.transaction() && prefillRows(db, count) && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void timeReads(SQLiteDAOMusicInfo& dao)
{
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const MusicInfoList songs = dao.getAllSongs();
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("getAllSongs run %d: %d songs in %.3f s\n", run, int(songs.size()), seconds);
        qDeleteAll(songs);
    }
}

// One fresh library of `size` songs in a directory of its own.
bool benchSize(int size, bool throughDao)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("resources/scripts")))
        return false;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    if (!QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/scripts/create_database.sql"),
                     QStringLiteral("resources/scripts/create_database.sql")))
        return false;
    {
        SQLiteDAOMusicInfo dao;
        const int bulk = throughDao ? 0 : std::max(0, size - kTimedAdds);
        std::printf("library of %d songs in %s:\n", size, qPrintable(dir.path()));
        if (bulk > 0) {
            QElapsedTimer timer;
            timer.start();
            if (!prefill(bulk))
                return false;
            std::printf("  bulk insert of songs 0-%d: %.2f s\n", bulk - 1,
                        timer.nsecsElapsed() / 1e9);
        }
        const int block = throughDao ? std::max(1, size / 10) : kTimedAdds;
        addThroughDao(dao, bulk, size, block);
        timeReads(dao);
    }
    QDir::setCurrent(previous);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
#ifdef NDEBUG
    std::printf("optimised build\n");
#else
    std::printf("debug build: figures are not representative\n");
#endif
    QStringList args = app.arguments().mid(1);
    const bool throughDao = args.removeAll(QStringLiteral("--through-dao")) > 0;
    if (args.isEmpty())
        args << QStringLiteral("10000") << QStringLiteral("100000");
    for (const QString& arg : args) {
        if (!benchSize(std::max(1, arg.toInt()), throughDao))
            return 1;
    }
    return 0;
}
