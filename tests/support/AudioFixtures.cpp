#include "AudioFixtures.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <random>

namespace AudioFixtures {

namespace {

const double kPi = std::acos(-1.0);

std::size_t count(double rate, double seconds)
{
    return static_cast<std::size_t>(std::llround(rate * seconds));
}

} // namespace

std::vector<float> sine(double hz, double rate, double seconds, double amplitude)
{
    std::vector<float> s(count(rate, seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / rate));
    return s;
}

std::vector<float> silence(double rate, double seconds)
{
    return std::vector<float>(count(rate, seconds), 0.0f);
}

std::vector<float> noise(double rate, double seconds, double amplitude, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(static_cast<float>(-amplitude),
                                               static_cast<float>(amplitude));
    std::vector<float> s(count(rate, seconds));
    for (float& v : s)
        v = dist(gen);
    return s;
}

std::vector<float> harmonicTone(double hz, int harmonics, double rate, double seconds)
{
    std::vector<float> s(count(rate, seconds), 0.0f);
    for (int h = 1; h <= harmonics; ++h) {
        const double amplitude = 0.3 / h;
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * h * i / rate));
    }
    return s;
}

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<float> scaled(std::vector<float> s, double gain)
{
    for (float& v : s)
        v = static_cast<float>(v * gain);
    return s;
}

bool writeWav(const QString& path, const std::vector<float>& mono, int rate, int channels)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = static_cast<quint32>(mono.size() * 2 * channels);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * 2 * channels) << quint16(2 * channels) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (float v : mono) {
        const qint16 pcm = static_cast<qint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c)
            out << pcm;
    }
    return out.status() == QDataStream::Ok;
}

bool encodeMp3(const QString& wav, const QString& mp3)
{
    return encodeMp3(wav, mp3, {QStringLiteral("-b"), QStringLiteral("128")});
}

bool encodeMp3(const QString& wav, const QString& mp3, const QStringList& options)
{
    QProcess lame;
    lame.start(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + options +
                                           QStringList{wav, mp3});
    return lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit &&
           lame.exitCode() == 0;
}

} // namespace AudioFixtures
