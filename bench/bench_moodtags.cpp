// The cost of writing one song's mood tags.
// Usage: bench_moodtags [seconds of audio]   (default 240)
//
// Makes a song of that length as lame encodes it (128 kbit/s, with a title)
// and as FLAC, then times MoodTagWriter::write on each: the first write, which
// adds the frames, and the best of 20 later writes of new values. Each one
// copies the whole file beside it, tags and flushes the copy to the disk and
// renames it over the song, so the file's size sets the cost.
#include "MoodTagWriter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

bool writeWav(const QString& path, int seconds)
{
    const int rate = 44100;
    const quint32 samples = quint32(rate) * quint32(seconds);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(8000 * std::sin(i * 2.0 * M_PI * 330.0 / rate) *
                      (0.6 + 0.4 * std::sin(i * 2.0 * M_PI * 2.0 / rate)));
    return true;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

double writeMs(const QString& path, const MoodTagWriter::Values& values)
{
    QString why;
    QElapsedTimer clock;
    clock.start();
    if (!MoodTagWriter::write(path, values, &why)) {
        std::printf("  %s: %s\n", qPrintable(path), qPrintable(why));
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

void bench(const QString& label, const QString& path)
{
    const double size = QFileInfo(path).size() / 1e6;
    const double first = writeMs(path, {120.0, 0.25, -0.125});
    double later = 1e300;
    for (int i = 0; i < 20; ++i)
        later = std::min(later, writeMs(path, {100.0 + i, -0.5 + i * 0.01, 0.5 - i * 0.02}));
    std::printf("%-5s %6.1f MB: first write %7.2f ms, later writes %6.2f ms (best of 20)\n",
                qPrintable(label), size, first, later);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
#ifdef NDEBUG
    std::printf("optimised build\n");
#else
    std::printf("debug build: figures not worth quoting\n");
#endif
    const int seconds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 240;
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("song.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));
    const QString flac = dir.filePath(QStringLiteral("song.flac"));
    if (!writeWav(wav, seconds) ||
        !run(QStringLiteral("lame"),
             {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
              QStringLiteral("--tt"), QStringLiteral("Song"), wav, mp3}) ||
        !run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                        QStringLiteral("-i"), wav, flac})) {
        std::printf("the songs could not be made (lame and ffmpeg are needed)\n");
        return 1;
    }
    std::printf("a song of %d s\n", seconds);
    bench(QStringLiteral("MP3"), mp3);
    bench(QStringLiteral("FLAC"), flac);
    return 0;
}
