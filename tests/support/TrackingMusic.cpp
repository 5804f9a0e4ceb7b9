/*
 * Synthesises one piece of music in two halves and uses it twice: cut in half as the two training
 * clips, and whole as an MP3 for the generator to analyse. Both uses share calmThenLively, so a
 * song sounds like what the models were trained on.
 */
#include "TrackingMusic.h"

#include "AudioFixtures.h"
#include "MoodExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace AudioFixtures;

namespace TrackingMusic {

namespace {
constexpr int kRate = 44100;
} // namespace

std::vector<float> calmThenLively(double seconds, int rate)
{
    std::vector<float> calm = scaled(harmonicTone(110, 4, rate, seconds / 2), 0.15);
    std::vector<float> lively = noise(rate, seconds / 2, 0.8, 7);
    // Two bursts per beat at 170 beats a minute: at 44100 Hz one every 7782 samples or so. The
    // factor 25 lets each fade to about 1 % before the next begins.
    const double period = rate * 60.0 / 170.0 / 2;
    for (std::size_t i = 0; i < lively.size(); ++i)
        lively[i] *= float(std::exp(-std::fmod(double(i), period) / rate * 25.0));
    return concat(calm, lively);
}

bool trainTrackingModels(const QString& scratchDir)
{
    const std::vector<float> both = calmThenLively(16.0, kRate);
    const auto half = long(both.size() / 2);
    const QString calm = QDir(scratchDir).filePath(QStringLiteral("calm.wav"));
    const QString lively = QDir(scratchDir).filePath(QStringLiteral("lively.wav"));
    if (!writeWav(calm, std::vector<float>(both.begin(), both.begin() + half), kRate) ||
        !writeWav(lively, std::vector<float>(both.begin() + half, both.end()), kRate))
        return false;
    const std::vector<std::string> files = {calm.toStdString(), lively.toStdString()};
    Sentio::MoodExtractor::setDebug(false);
    // The targets follow the order of `files`: calm negative, lively positive. The paths are
    // relative, so the caller must have set the working directory.
    return Sentio::MoodExtractor::CreateRegressionModel("resources/mer_data/arousal_tracking.svm",
                                                        files, {-0.6, 0.6}) == 1 &&
           Sentio::MoodExtractor::CreateRegressionModel("resources/mer_data/valence_tracking.svm",
                                                        files, {-0.5, 0.5}) == 1 &&
           QFile::exists(QStringLiteral("resources/mer_data/norm_tracking.dat"));
}

bool writeSong(const QString& mp3, double seconds)
{
    const QString wav = QFileInfo(mp3).absoluteDir().filePath(QStringLiteral("song.wav"));
    const bool done = writeWav(wav, calmThenLively(seconds, kRate), kRate, 2) && encodeMp3(wav, mp3);
    // The intermediate WAV goes whether or not encoding worked.
    QFile::remove(wav);
    return done;
}

} // namespace TrackingMusic
