#include "TrackingFixture.h"

#include "AudioFixtures.h"
#include "MoodExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <unistd.h>

using namespace AudioFixtures;

namespace {

constexpr int kRate = 44100;

// Calm (soft, slow, low) then lively (loud, fast noise bursts).
std::vector<float> calmThenLively(double seconds)
{
    std::vector<float> calm = scaled(harmonicTone(110, 4, kRate, seconds / 2), 0.15);
    std::vector<float> lively = noise(kRate, seconds / 2, 0.8, 7);
    const double period = kRate * 60.0 / 170.0 / 2;
    for (std::size_t i = 0; i < lively.size(); ++i)
        lively[i] *= float(std::exp(-std::fmod(double(i), period) / kRate * 25.0));
    return concat(calm, lively);
}

// "pid (name) state ppid ...": the name may hold blanks, so split after ')'.
bool readStat(qint64 pid, QString* name, char* state, qint64* parent)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int open = text.indexOf('(');
    const int close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    const QList<QByteArray> rest = text.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest.at(0).isEmpty())
        return false;
    *name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    *state = rest.at(0).at(0);
    *parent = rest.at(1).toLongLong();
    return true;
}

} // namespace

namespace TrackingFixture {

bool trainTrackingModels(const QString& scratchDir)
{
    const std::vector<float> both = calmThenLively(16.0);
    const auto half = long(both.size() / 2);
    const QString calm = QDir(scratchDir).filePath(QStringLiteral("calm.wav"));
    const QString lively = QDir(scratchDir).filePath(QStringLiteral("lively.wav"));
    if (!writeWav(calm, std::vector<float>(both.begin(), both.begin() + half), kRate) ||
        !writeWav(lively, std::vector<float>(both.begin() + half, both.end()), kRate))
        return false;
    const std::vector<std::string> files = {calm.toStdString(), lively.toStdString()};
    Sentio::MoodExtractor::setDebug(false);
    return Sentio::MoodExtractor::CreateRegressionModel("resources/mer_data/arousal_tracking.svm",
                                                        files, {-0.6, 0.6}) == 1 &&
           Sentio::MoodExtractor::CreateRegressionModel("resources/mer_data/valence_tracking.svm",
                                                        files, {-0.5, 0.5}) == 1 &&
           QFile::exists(QStringLiteral("resources/mer_data/norm_tracking.dat"));
}

bool writeSong(const QString& mp3, double seconds)
{
    const QString wav = QFileInfo(mp3).absoluteDir().filePath(QStringLiteral("song.wav"));
    const bool done = writeWav(wav, calmThenLively(seconds), kRate, 2) && encodeMp3(wav, mp3);
    QFile::remove(wav);
    return done;
}

QString job(const QString& path, double seconds, int id)
{
    return path + QLatin1Char('|') + QString::number(seconds, 'g', 6) + QLatin1Char('|') +
           QString::number(id);
}

QList<qint64> curvewrightChildren()
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QString name;
        char state = 0;
        qint64 parent = 0;
        if (number && readStat(pid, &name, &state, &parent) && parent == ::getpid() &&
            name == QLatin1String("Curvewright"))
            found << pid;
    }
    return found;
}

bool isGone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace TrackingFixture
