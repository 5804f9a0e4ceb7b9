// Renders the tracking images of a few generated songs with hand-made
// segments, to look at them; with --song, the image of one given MP3 (its
// segments change quadrant every 10 s), to measure a real song's run.
//
// Usage: tracker_sample_images OUTDIR
//        tracker_sample_images --song FILE.mp3 SECONDS OUTDIR
// The images land in OUTDIR/resources/moodtrack/, the songs in OUTDIR/songs/.

#include "AudioFixtures.h"
#include "HandMadeSegments.h"
#include "MusicInfo.h"
#include "TrackingImage.h"

#include <QApplication>
#include <QDir>

#include <cmath>
#include <cstdio>

namespace {

const double kPi = std::acos(-1.0);

// A tone whose loudness swells and fades `beats` times per second.
std::vector<float> pulsing(double hz, int rate, double seconds, double beats, double depth)
{
    std::vector<float> s = AudioFixtures::harmonicTone(hz, 4, rate, seconds);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] *=
            static_cast<float>(1.0 - depth * (0.5 + 0.5 * std::cos(2 * kPi * beats * i / rate)));
    return s;
}

bool encode(const QString& dir, const QString& name, const std::vector<float>& left,
            const std::vector<float>& right, int rate)
{
    const QString wav = dir + QStringLiteral("/tmp.wav");
    const bool ok = (right.empty() ? AudioFixtures::writeWav(wav, left, rate)
                                   : AudioFixtures::writeStereoWav(wav, left, right, rate)) &&
                    AudioFixtures::encodeMp3(wav, dir + QLatin1Char('/') + name);
    QFile::remove(wav);
    return ok;
}

bool render(int id, const QString& file, double seconds, const std::vector<int>& quadrants)
{
    MusicInfo song(id, QString(), QString(), QString(), QString(), QString(), file, seconds, 0, 0);
    HandMadeSegments::apply(song, HandMadeSegments::equal(seconds, quadrants));
    const bool ok = TrackingImage::trackingPlotAndSave(song);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(TrackingImage::filePath(id)));
    return ok;
}

bool samples()
{
    QDir().mkpath(QStringLiteral("songs"));
    const QString dir = QStringLiteral("songs");
    bool ok = true;
    // Four loudness levels, one quadrant each: 40 s stereo, 44.1 kHz.
    std::vector<float> steps;
    for (double level : {0.9, 0.2, 0.6, 0.05})
        steps = AudioFixtures::concat(
            steps, AudioFixtures::scaled(AudioFixtures::noise(44100, 10, 1.0), level));
    ok =
        encode(dir, QStringLiteral("steps.mp3"), steps, AudioFixtures::silence(44100, 40), 44100) &&
        render(1, dir + QStringLiteral("/steps.mp3"), 40, {1, 2, 3, 4}) && ok;
    // Three minutes of a pulsing tone, analysis-sized windows (0.3715 s)
    // wandering through the quadrants.
    std::vector<int> wander;
    for (int w = 0; w < 484; ++w)
        wander.push_back(1 + (w / 40 + (w % 40 > 30 ? 1 : 0)) % 4);
    ok = encode(dir, QStringLiteral("pulse.mp3"), pulsing(220, 44100, 180, 0.5, 0.9), {}, 44100) &&
         render(2, dir + QStringLiteral("/pulse.mp3"), 180, wander) && ok;
    // A 1.5 s song, three segments.
    ok =
        encode(dir, QStringLiteral("short.mp3"), AudioFixtures::sine(440, 44100, 1.5), {}, 44100) &&
        render(3, dir + QStringLiteral("/short.mp3"), 1.5, {1, 3, 4}) && ok;
    // 22.05 kHz mono under a non-ASCII name; the second segment's quadrant 0
    // is drawn in quadrant 1's colour.
    const QString name = QStringLiteral("Canci\u00f3n de cuna.mp3");
    ok = encode(dir, name, pulsing(330, 22050, 20, 2, 0.7), {}, 22050) &&
         render(4, dir + QLatin1Char('/') + name, 20, {3, 0, 2, 4}) && ok;
    return ok;
}

bool oneSong(const QString& file, double seconds)
{
    std::vector<int> quadrants;
    for (int s = 0; s < std::ceil(seconds / 10); ++s)
        quadrants.push_back(1 + s % 4);
    return render(1, file, seconds, quadrants);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool one = args.size() == 4 && args.at(0) == QLatin1String("--song");
    if (!one && args.size() != 1) {
        std::fprintf(stderr, "usage: tracker_sample_images OUTDIR\n"
                             "       tracker_sample_images --song FILE.mp3 SECONDS OUTDIR\n");
        return 2;
    }
    const QString file = one ? QFileInfo(args.at(1)).absoluteFilePath() : QString();
    const QString out = args.last();
    if (!QDir().mkpath(out) || !QDir::setCurrent(out)) {
        std::fprintf(stderr, "cannot work in %s\n", qPrintable(out));
        return 1;
    }
    return (one ? oneSong(file, args.at(2).toDouble()) : samples()) ? 0 : 1;
}
