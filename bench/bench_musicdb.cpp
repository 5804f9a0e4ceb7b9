// Fills a fresh music database through addSong and times every add and a read
// of the whole library. Usage: bench_musicdb [song count, default 10000]
#include "SQLiteDAOMusicInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

MusicInfo* benchSong(int i)
{
    const QString artist = QStringLiteral("Artist %1").arg(i % 400);
    auto* mi =
        new MusicInfo(-1, artist, QStringLiteral("Song number %1").arg(i), QString(),
                      QString::number(1960 + i % 60), QStringLiteral("Genre %1").arg(i % 20),
                      QStringLiteral("/home/user/Music/%1/Album %2/%3 - Track.mp3")
                          .arg(artist)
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
    std::printf("  songs %5d-%5d: mean %7.3f ms  median %7.3f ms  max %7.3f ms\n", first,
                first + int(ms.size()) - 1, total / ms.size(), ms[ms.size() / 2], ms.back());
}

double fillLibrary(SQLiteDAOMusicInfo& dao, int count)
{
    const int block = std::max(1, count / 10);
    std::vector<double> times;
    double total = 0.0;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<MusicInfo> mi(benchSong(i));
        timer.start();
        dao.addSong(mi.get());
        const double ms = timer.nsecsElapsed() / 1e6;
        times.push_back(ms);
        total += ms;
        if (mi->id() != i)
            std::printf("song %d got id %d\n", i, mi->id());
        if (int(times.size()) == block || i == count - 1) {
            printBlock(i + 1 - int(times.size()), times);
            times.clear();
        }
    }
    return total;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
#ifdef NDEBUG
    std::printf("optimised build\n");
#else
    std::printf("debug build: figures are not representative\n");
#endif

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("resources/scripts")))
        return 1;
    QDir::setCurrent(dir.path());
    if (!QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/scripts/create_database.sql"),
                     QStringLiteral("resources/scripts/create_database.sql")))
        return 1;

    SQLiteDAOMusicInfo dao;
    std::printf("addSong, %d songs into %s:\n", count, qPrintable(dir.path()));
    const double addTotal = fillLibrary(dao, count);
    std::printf("addSong total %.2f s, %.3f ms per song\n", addTotal / 1e3, addTotal / count);

    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const MusicInfoList songs = dao.getAllSongs();
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("getAllSongs run %d: %d songs in %.3f s\n", run, int(songs.size()), seconds);
        qDeleteAll(songs);
    }
    return 0;
}
