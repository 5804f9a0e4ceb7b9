// Times one Curvewright job (the windowed extraction, both predictions, the
// decode for the waveform and the image) against a plain libmpg123 decode of
// the same file. Run it in a folder whose resources/mer_data holds the
// tracking models and table.
//
//   bench_tracking FILE.mp3 [repeats]   figures and the ratio
//   bench_tracking --job FILE.mp3       one job only, for its peak memory
#include "BenchSupport.h"
#include "MERhandler.h"
#include "MoodExtractor.h"
#include "MusicInfo.h"
#include "QsLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace BenchSupport;

// Seconds, or -1 when the job drew no image.
double job(const QString& path, double length)
{
    const auto start = Clock::now();
    const QString none;
    MusicInfo song(1, none, none, none, none, none, path, length, 0.0, 0.0);
    MERhandler driver(&song, nullptr);
    driver.predictTracking();
    if (!driver.trackingPlotAndSave())
        return -1.0;
    return secondsSince(start);
}

// The job prints every window's prediction as a debug message; not here.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    // No destination: the job logs to nothing, as cheaply as the threshold allows.
    QsLogging::Logger::instance().setLoggingLevel(QsLogging::FatalLevel);
    QDir().mkpath(QStringLiteral("resources/moodtrack"));
    const bool oneJob = argc == 3 && std::strcmp(argv[1], "--job") == 0;
    if (argc < 2 || (argc == 3 && !oneJob && std::atoi(argv[2]) <= 0)) {
        std::fprintf(stderr, "usage: %s FILE.mp3 [repeats] | --job FILE.mp3\n", argv[0]);
        return 2;
    }
    const std::string path = oneJob ? argv[2] : argv[1];
    double length = 0.0;
    const double floor = plainDecode(path, &length);
    if (floor < 0) {
        std::fprintf(stderr, "could not decode %s\n", path.c_str());
        return 1;
    }
    const QString file = QFile::decodeName(path.c_str());
    if (oneJob) {
        const double t = job(file, length);
        std::printf("job: %.3f s, peak memory %.1f MB\n", t, peakKiB() / 1024.0);
        return t < 0 ? 1 : 0;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
    const double decode = best(repeats, [&] { return plainDecode(path, &length); });
    const double whole = best(repeats, [&] { return job(file, length); });
    if (whole < 0) {
        std::fprintf(stderr, "the job drew no image (models in resources/mer_data?)\n");
        return 1;
    }
    std::printf("file: %s, %.1f s of audio (best of %d runs)\n", path.c_str(), length, repeats);
    std::printf("plain libmpg123 decode (floor): %8.3f s   1.00 x floor\n", decode);
    std::printf("tracking job:                   %8.3f s   %.2f x floor\n", whole, whole / decode);
    return 0;
}
