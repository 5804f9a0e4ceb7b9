// Times "Place these next" for a large library: every song's stretch file is
// read and the library ranked, as each refresh of the list does.
// Usage: bench_placenext [library size]   (default 10000; QT_QPA_PLATFORM=offscreen)
#include "BenchSupport.h"
#include "PlaceNextDock.h"
#include "TrackingSummary.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using BenchSupport::Clock;
using BenchSupport::secondsSince;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int size = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir work;
    if (size <= 0 || !work.isValid() || !QDir::setCurrent(work.path()))
        return 1;
    std::vector<std::unique_ptr<MusicInfo>> songs;
    MusicInfoList library;
    for (int id = 0; id < size; ++id) {
        const double a = (id % 200) / 100.0 - 1.0;
        const double v = (id % 77) / 38.5 - 1.0;
        songs.push_back(std::make_unique<MusicInfo>(id, QStringLiteral("artist"),
                                                    QStringLiteral("title %1").arg(id), QString(),
                                                    QString(), QString(), QString(), 180.0, a, v));
        songs.back()->setPredictedArousal(a);
        songs.back()->setPredictedValence(v);
        library << songs.back().get();
        TrackingSummary s;
        s.windows = 240;
        s.meanArousal = -a / 2;
        s.meanValence = v / 3;
        s.startColumn = 43;
        s.endColumn = 425;
        for (int k = 0; k < 12; ++k)
            s.stretches.append({k * 15.0, k * 15.0 + 15.0, k % 4 + 1, a, v});
        if (id % 10 != 0 && !s.write(id)) // one song in ten not drawn yet
            return 1;
    }
    // The first ranking reads every file; later ones (each correction, each
    // backlog report) look at each file's identity and read none again.
    PlaceNextRanking ranking;
    Clock::time_point start = Clock::now();
    const QVector<PlaceNextRanking::Entry> top = ranking.rank(library, 5);
    const double firstSeconds = secondsSince(start);
    start = Clock::now();
    ranking.rank(library, 5);
    const double againSeconds = secondsSince(start);
    PlaceNextDock dock;
    dock.refresh(library);
    start = Clock::now();
    dock.refresh(library);
    const double refreshSeconds = secondsSince(start);
    std::printf("library %d songs: first ranking %.1f ms, again %.1f ms, list refresh %.1f ms, "
                "top disagreement %.3f\n",
                size, firstSeconds * 1000, againSeconds * 1000, refreshSeconds * 1000,
                top.isEmpty() ? -1.0 : top.first().disagreement);
    return 0;
}
