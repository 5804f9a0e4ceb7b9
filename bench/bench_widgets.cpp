// Times the song table with a large library: one refill (setMusicList) and
// each keystroke of a search typed and deleted again, through the song list's
// updateFilder to the table, as the main window wires them.
// Usage: bench_widgets [library size]   (default 10000; run with QT_QPA_PLATFORM=offscreen)
// Targets (issue 11): a refill under 300 ms, a keystroke under 50 ms.
#include "BenchSupport.h"
#include "MusicInfoDisplayer.h"
#include "MusicInfoTable.h"
#include "ThayerPlot.h"
#include "MusicListContainer.h"
#include "SongListSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

using BenchSupport::Clock;
using BenchSupport::secondsSince;

// A library in memory: the song list's data source without a player or a database.
class BenchSource : public SongListSource
{
public:
    // The source owns the songs it lists. The other lists made from it hold the same pointers, so
    // the source has to outlive every view that shows them.
    ~BenchSource() override { qDeleteAll(library); }
    MusicInfoList getMusicList() const override { return library; }
    MusicInfo* currentSong() const override { return nullptr; }
    bool isPlaying() const override { return false; }
    void addMusicDisplayer(MusicInfoDisplayer*) override {}
    QStringList getMusicFolders() const override { return {}; }
    void setMusicFolders(const QStringList&) override {}
    void addMusicLibraryFolders(const QStringList&) override {}
    void removeMusicLibraryFolder(const QString&) override {}
    QList<int> getQuadrantCounts() const override { return {0, 0, 0, 0}; }
    int songCount() const override { return library.size(); }
    int blacklistedCount() const override { return 0; }
    void play(MusicInfo*) override {}
    void play() override {}
    void pause() override {}
    void stop() override {}
    void seek(qreal) override {}
    void setVolume(qreal) override {}
    void tooglePlayPause() override {}
    void persist(MusicInfo*) override {}
    void deleteAllSongs() override {}
    bool reTrainModels() override { return false; }

    MusicInfoList library;
};

// The search typed later is built from the first two words here, so generated titles can contain
// it. Replacing them would change how many rows the keystrokes find.
const char* const kWords[] = {
    "love", "night", "blue", "river", "fire", "heart", "dream", "light", "rain", "road",
    "home", "summer", "winter", "gold", "stone", "wild", "city", "star", "ocean", "shadow",
    "dance", "song", "moon", "sun", "glass", "silver", "paper", "ghost", "echo", "storm",
    "garden", "train", "wire", "velvet", "honey", "iron", "neon", "paradise", "thunder", "youth"};
const int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// Any number is accepted, since the remainder wraps it into the 40 words: 0 and 40 both give
// "love", 41 gives "night".
QString word(unsigned n)
{
    return QString::fromLatin1(kWords[n % kWordCount]);
}

void fill(BenchSource& source, int size)
{
    // A fixed seed makes the same build produce the same library on each run, so figures can be
    // compared.
    unsigned seed = 12345;
    auto next = [&seed]() {
        // The product wraps as unsigned arithmetic. The lowest bits of such a generator repeat
        // after a few steps, and the remainders taken below depend on them, so the low eight are
        // dropped.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < size; ++i) {
        // Two words, and a third when the draw is divisible by 3, so titles differ in length and
        // share many words.
        const QString title = word(next()) + QLatin1Char(' ') + word(next()) +
                              (next() % 3 == 0 ? QLatin1Char(' ') + word(next()) : QString());
        const QString artist = QStringLiteral("The %1 %2s").arg(word(next()), word(next()));
        // Ids start at 1. The last two values run from -1.0 to 1.0 in steps of 0.001: a remainder
        // of 0 gives -1.0, 1000 gives 0.0 and 2000 gives 1.0.
        auto* mi = new MusicInfo(i + 1, artist, title, QStringLiteral("Album"),
                                 QStringLiteral("2001"), QStringLiteral("Pop"),
                                 QStringLiteral("/music/%1.mp3").arg(i), 200.0,
                                 (next() % 2001) / 1000.0 - 1.0, (next() % 2001) / 1000.0 - 1.0);
        mi->setPredictedArousal(mi->arousal());
        mi->setPredictedValence(mi->valence());
        source.library.append(mi);
    }
}

double milliseconds(Clock::time_point start)
{
    return secondsSince(start) * 1000.0;
}

} // namespace

// The stages build on each other: the table is first filled directly, then fed through the song
// list, and the plane joins last, so the earlier figures hold the table's cost alone.
int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so the default must be set
    // before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MusicInfo::registerMetaTypes();
    // Text that is not a number turns into 0, which leaves the library empty.
    const int size = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    auto* source = new BenchSource;
    fill(*source, size);
    // The container takes over the source here, and with it the songs. It is declared before the
    // table and the plane, so both are destroyed before the songs they show.
    MusicListContainer list{std::unique_ptr<SongListSource>(source)};
    MusicInfoTable table{MusicInfoList()};
    table.resize(600, 500);
    table.show();
    // Handles the pending show and layout events now, so that they don't fall into the first timed
    // refill.
    app.processEvents();
    const MusicInfoList library = list.getMusicList();
    std::printf("song table, %d songs (targets: refill < 300 ms, keystroke < 50 ms)\n", size);

    // The first refill collates every title once; later ones reuse the keys.
    auto start = Clock::now();
    table.setMusicList(library, true);
    std::printf("  first setMusicList (sorted by title)      %7.1f ms\n", milliseconds(start));
    // Each lambda reads the clock itself and returns milliseconds, which lets later ones do
    // untimed preparation first. No event loop runs in between, so repaints Qt posts for later are
    // not counted; painting has its own figure below.
    const double refill = BenchSupport::best(5, [&]() {
        const auto t = Clock::now();
        table.setMusicList(library, true);
        return milliseconds(t);
    });
    std::printf("  setMusicList, best of 5 (sorted by title) %7.1f ms\n", refill);
    const double unsorted = BenchSupport::best(5, [&]() {
        const auto t = Clock::now();
        table.setMusicList(library, false);
        return milliseconds(t);
    });
    std::printf("  setMusicList, best of 5 (list order)      %7.1f ms\n", unsorted);
    table.tableView()->sortByColumn(2, Qt::DescendingOrder);
    const double byArousal = BenchSupport::best(5, [&]() {
        const auto t = Clock::now();
        table.setMusicList(library, true);
        return milliseconds(t);
    });
    std::printf("  setMusicList, best of 5 (sorted by A)     %7.1f ms\n", byArousal);
    // Leaves the descending order of column 2, so the paint and the keystrokes are not measured
    // under it.
    table.tableView()->sortByColumn(0, Qt::AscendingOrder);
    start = Clock::now();
    // grab() renders at once into a pixmap, whereas update() would only post a paint for the event
    // loop.
    table.grab();
    std::printf("  one paint of the table                    %7.1f ms\n", milliseconds(start));

    // Typing "love night" and deleting it again, one keystroke at a time.
    list.addMusicLister(&table);
    list.updateMusicList();
    const QString typed = QStringLiteral("love night");
    QStringList keystrokes;
    // Ten growing prefixes, "l" to "love night", then ten shrinking ones from "love nigh" to the
    // empty text: 20 entries.
    for (int i = 1; i <= typed.size(); ++i)
        keystrokes << typed.left(i);
    for (int i = typed.size() - 1; i >= 0; --i)
        keystrokes << typed.left(i);
    double worst = 0.0;
    for (const QString& text : keystrokes) {
        const double ms = BenchSupport::best(3, [&]() {
            // Back to the text before this keystroke, untimed, so each run is that keystroke.
            const int at = keystrokes.indexOf(text);
            list.updateFilder(at > 0 ? keystrokes.at(at - 1) : QString());
            const auto t = Clock::now();
            list.updateFilder(text);
            return milliseconds(t);
        });
        worst = qMax(worst, ms);
        // Each run ends with this text applied, so the row count belongs to it.
        std::printf("  keystroke -> %-12s %6d rows          %7.1f ms\n",
                    qPrintable(QLatin1Char('"') + text + QLatin1Char('"')), table.rowCount(), ms);
    }
    std::printf("  slowest keystroke                         %7.1f ms\n", worst);

    // A drawn path from calm and dark to lively and bright, 20 elected points.
    QList<QPointF> path;
    // Both coordinates rise together from -0.9 to 0.81 (-0.9 + 19 * 0.09), which keeps the path
    // inside the plane's range of -1 to 1.
    for (int i = 0; i < 20; ++i)
        path << QPointF(-0.9 + i * 0.09, -0.9 + i * 0.09);
    const double tableOnly = BenchSupport::best(3, [&]() {
        // Cleared before the clock starts, so each run filters the whole library and not the
        // previous playlist.
        list.clearAllFilters();
        const auto t = Clock::now();
        list.filterByProximityToPointList(path);
        return milliseconds(t);
    });
    std::printf("  path playlist of 20 points to the table   %7.1f ms (%d songs)\n", tableOnly,
                table.rowCount());

    // The window's two list views together: the plane beside the table.
    list.clearAllFilters();
    list.updateFilder(QString());
    ThayerPlot plot;
    plot.resize(450, 500);
    plot.show();
    app.processEvents();
    // From here each update of the list reaches both views.
    list.addMusicLister(&plot);
    std::printf("plane and table together, %d songs (targets: keystroke < 50 ms, path < 50 ms)\n", size);
    const double both = BenchSupport::best(3, [&]() {
        const auto t = Clock::now();
        list.updateMusicList();
        return milliseconds(t);
    });
    std::printf("  library to both views, best of 3          %7.1f ms\n", both);
    double worstBoth = 0.0;
    // Each text is timed once, starting from the filter the one before it left: two growing steps
    // after "l", one letter deleted, then the search emptied.
    for (const QString& text : {QStringLiteral("l"), QStringLiteral("lo"), QStringLiteral("love"),
                                QStringLiteral("lov"), QString()}) {
        const auto t = Clock::now();
        list.updateFilder(text);
        worstBoth = qMax(worstBoth, milliseconds(t));
    }
    std::printf("  slowest keystroke to both views           %7.1f ms\n", worstBoth);
    // The same path and steps as for the table alone, so the gap between the two figures shows
    // roughly what the plane adds.
    const double playlist = BenchSupport::best(3, [&]() {
        list.clearAllFilters();
        const auto t = Clock::now();
        list.filterByProximityToPointList(path);
        return milliseconds(t);
    });
    std::printf("  path playlist of 20 points to both views  %7.1f ms (%d songs)\n", playlist,
                table.rowCount());
    return 0;
}
