// The import of a folder from an empty library to the last tracking image,
// through the real window (offscreen): the analysis worker predicting every
// song while a real Curvewright draws the images beside it, and a timer on the
// GUI thread telling how late the window ever was. Printed against a plain
// libmpg123 decode of the same files in the same run.
//
//   bench_import MUSIC_FOLDER CURVEWRIGHT RESOURCES_DIR
#include "BenchSupport.h"
#include "MERhandler.h"
#include "MainWindow.h"
#include "MusicListContainer.h"
#include "MusicInfo.h"
#include "TIRProcessSingleton.h"

#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// Seconds for a plain decode of every file, and their total length.
double decodeAll(const QStringList& files, double* audioSeconds)
{
    double total = 0;
    *audioSeconds = 0;
    for (const QString& f : files) {
        double length = 0;
        total += BenchSupport::plainDecode(QFile::encodeName(f).toStdString(), &length);
        *audioSeconds += length;
    }
    return total;
}

int imagesDrawn(const MusicInfoList& songs)
{
    int n = 0;
    for (const MusicInfo* mi : songs)
        n += QFile::exists(MERhandler::trackingImagePath(mi->id())) ? 1 : 0;
    return n;
}

// Resident memory of the window's process and of Curvewright, sampled every
// few seconds against the songs stored so far.
class MemoryCurve
{
public:
    void sample(int songs)
    {
        long tracker = 0;
        for (long pid : BenchSupport::childrenNamed("Curvewright"))
            tracker += BenchSupport::residentKiB(pid);
        m_points.push_back({songs, BenchSupport::residentKiB(::getpid()), tracker});
    }

    // The curve every `step` songs, and the growth of each program after the first `step`.
    void print(int step) const
    {
        std::printf("resident memory (MB): songs stored, Affectune, Curvewright\n");
        int next = 0;
        for (const Point& p : m_points) {
            if (p.songs >= next) {
                std::printf("  %5d %8.1f %8.1f\n", p.songs, p.self / 1024.0, p.tracker / 1024.0);
                next = (p.songs / step + 1) * step;
            }
        }
        const Point* base = nullptr;
        long selfMax = 0, trackerMax = 0;
        for (const Point& p : m_points) {
            if (!base && p.songs >= step)
                base = &p;
            if (base) {
                selfMax = std::max(selfMax, p.self);
                trackerMax = std::max(trackerMax, p.tracker);
            }
        }
        if (base)
            std::printf("growth after the first %d songs: Affectune %+.1f MB, Curvewright %+.1f MB "
                        "(target: at most 20 MB each)\n",
                        step, (selfMax - base->self) / 1024.0, (trackerMax - base->tracker) / 1024.0);
    }

private:
    struct Point
    {
        int songs;
        long self, tracker;
    };
    std::vector<Point> m_points;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_import MUSIC_FOLDER CURVEWRIGHT RESOURCES_DIR\n");
        return 2;
    }
    MusicInfo::registerMetaTypes();
    const QString music = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QStringList files;
    for (const QFileInfo& f : QDir(music).entryInfoList({QStringLiteral("*.mp3")}, QDir::Files))
        files << f.absoluteFilePath();

    QTemporaryDir work;
    QTemporaryDir socketDir;
    QTemporaryDir config;
    qputenv("TMPDIR", QFile::encodeName(socketDir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Resolved before leaving the caller's folder: they may be relative to it.
    const QString curvewright = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString resources = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    QDir::setCurrent(work.path());
    if (!copyTree(resources, QStringLiteral("resources")) ||
        !QFile::link(curvewright, QStringLiteral("Curvewright"))) {
        std::fprintf(stderr, "cannot prepare the working directory\n");
        return 1;
    }
    QDir().mkpath(QStringLiteral("resources/logs"));
    QFile::remove(QStringLiteral("resources/mood.db"));

    double audio = 0;
    const double decode = decodeAll(files, &audio);

    int exitCode = 0;
    {
        MainWindow window;
        window.show();
        window.setupViews();
        // How late a 20 ms timer on the GUI thread ever fires.
        QElapsedTimer tick;
        qint64 worstLateMs = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            worstLateMs = std::max(worstLateMs, tick.restart() - 20);
        });
        tick.start();
        probe.start(20);

        MemoryCurve memory;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { memory.sample(window.songList()->getMusicList().size()); });
        sampler.start(2000);

        QElapsedTimer clock;
        clock.start();
        window.songList()->addMusicLibraryFolders({music});
        double stored = -1;
        while (true) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const MusicInfoList songs = window.songList()->getMusicList();
            if (stored < 0 && songs.size() == files.size())
                stored = clock.elapsed() / 1000.0;
            if (songs.size() == files.size() && imagesDrawn(songs) == files.size())
                break;
            if (clock.elapsed() > 3600 * 1000) {
                std::fprintf(stderr, "timed out\n");
                exitCode = 1;
                break;
            }
        }
        const double wall = clock.elapsed() / 1000.0;
        const int n = files.size();
        std::printf("songs: %d, %.0f s of audio\n", n, audio);
        std::printf("plain decode of every file:     %7.2f s (%.3f s per song)\n", decode, decode / n);
        std::printf("every song stored and predicted: %7.2f s (%.3f s per song, %.2f x decode)\n",
                    stored, stored / n, stored / decode);
        std::printf("last tracking image drawn:      %7.2f s (%.3f s per song, %.2f x decode)\n",
                    wall, wall / n, wall / decode);
        std::printf("window: a 20 ms timer was at most %lld ms late (target 100 ms)\n",
                    static_cast<long long>(worstLateMs));
        memory.sample(n);
        memory.print(50);
    }
    return exitCode;
}
