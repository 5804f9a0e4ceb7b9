// Times one setMusicList of the Thayer plot, the plane's whole rebuild, for
// libraries of given sizes, shown on screen as in the application:
//   first fill      the library arrives on an empty plane
//   refill          the same list again, after the event loop ran
//   back to back    the same list again, with no event loop in between (a
//                   playlist request that re-applies the search notifies twice)
//   zoomed          a refill zoomed in three times, with a song selected
//   to playlist     the library replaced by a 20-song playlist
//   from playlist   and the library back (the clear button)
//   drawing         one paint of the whole plane
// Usage: bench_thayerplot [repeats] [library size...]   (defaults 5 and 10000)
#include "BenchSupport.h"
#include "MusicInfo.h"
#include "ThayerPlot.h"

#include <QApplication>
#include <QGraphicsView>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace BenchSupport;

// A library spread over the whole plane, reproducible from run to run.
std::vector<std::unique_ptr<MusicInfo>> library(int size)
{
    std::vector<std::unique_ptr<MusicInfo>> songs;
    quint32 seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 23) - 1.0;
    };
    for (int i = 0; i < size; ++i) {
        const double valence = next();
        const double arousal = next();
        songs.push_back(std::make_unique<MusicInfo>(
            i + 1, QStringLiteral("Artist %1").arg(i % 400), QStringLiteral("Song number %1").arg(i),
            QStringLiteral("Album"), QStringLiteral("2001"), QStringLiteral("Genre"),
            QStringLiteral("/home/user/Music/Artist %1/%2 - Track.mp3").arg(i % 400).arg(i), 200.0,
            arousal, valence));
    }
    return songs;
}

// Seconds for one setMusicList; the event loop runs first unless backToBack.
double fill(ThayerPlot& plot, const MusicInfoList& list, bool backToBack = false)
{
    if (!backToBack)
        QApplication::processEvents();
    const auto start = Clock::now();
    plot.setMusicList(list, true);
    return secondsSince(start);
}

void benchSize(int size, int repeats)
{
    const auto songs = library(size);
    MusicInfoList list;
    for (const auto& mi : songs)
        list.append(mi.get());
    const MusicInfoList playlist = list.mid(0, 20);

    ThayerPlot plot(false);
    plot.resize(700, 720);
    plot.show();
    QApplication::processEvents();

    const double first = fill(plot, list);
    const double again = best(repeats, [&] { return fill(plot, list); });
    const double backToBack = best(repeats, [&] {
        fill(plot, list);
        return fill(plot, list, true);
    });
    for (int i = 0; i < 3; ++i)
        plot.do_zoom_in();
    plot.selectMusic(list.at(size / 2));
    const double zoomed = best(repeats, [&] { return fill(plot, list); });
    plot.reset_zoom();
    double toPlaylist = 1e300;
    const double fromPlaylist = best(repeats, [&] {
        toPlaylist = std::min(toPlaylist, fill(plot, playlist));
        return fill(plot, list);
    });
    const double paint = best(repeats, [&] {
        const auto start = Clock::now();
        plot.planeView()->viewport()->grab();
        return secondsSince(start);
    });
    std::printf("%6d songs, best of %d (ms): first fill %.1f, refill %.1f, back to back %.1f, "
                "zoomed %.1f, to playlist %.1f, from playlist %.1f, drawing %.1f\n",
                size, repeats, first * 1000, again * 1000, backToBack * 1000, zoomed * 1000,
                toPlaylist * 1000, fromPlaylist * 1000, paint * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;
    if (repeats <= 0) {
        std::fprintf(stderr, "usage: %s [repeats] [library size...]\n", argv[0]);
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes.push_back(10000);
    for (int size : sizes)
        benchSize(size, repeats);
    std::printf("peak memory %.1f MB\n", peakKiB() / 1024.0);
    return 0;
}
