/*
 * Builds mono float signals in memory, writes them as 16-bit WAV files and has the external `lame`
 * program turn those into MP3s. The signal functions return plain sample vectors that can be
 * joined or scaled before writing. Both WAV writers go through writePcm, which emits the header
 * and then asks a callback for the samples of each frame. An MP3 is encoded from a WAV file on
 * disk, so the WAV has to be written first.
 */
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

// Rounds to the nearest frame, so a product a hair under a whole number loses nothing: 44100 Hz
// for 3 s gives 132300. The product must not be negative, as the unsigned cast would make it huge.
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
    // The engine is local and seeded per call, so a signal doesn't depend on what was generated
    // before it.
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
        // Partial h has amplitude 0.3 / h. Four partials peak at no more than 0.3 + 0.15 + 0.1 +
        // 0.075 = 0.625, and up to 15 stay below 1.0, out of reach of the clamp in pcm16.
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

namespace {

// Clamps first, because a value beyond full scale would wrap in the 16-bit cast. The range is
// symmetric: -1.0 gives -32767, 1.0 gives 32767, and 0.5 rounds to 16384.
qint16 pcm16(float v)
{
    return static_cast<qint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// Header and interleaved samples; `frame(i, out)` appends frame i's channels.
template <typename Frame>
bool writePcm(const QString& path, std::size_t frames, int rate, int channels, Frame frame)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // The sizes are written before any sample, so `frame` must append exactly `channels` 16-bit
    // values per call. For 132300 mono frames this is 264600, and the RIFF size is 36 more: 4 for
    // "WAVE", 24 for the fmt chunk, 8 for the data chunk's header.
    const quint32 dataBytes = static_cast<quint32>(frames * 2 * channels);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * 2 * channels) << quint16(2 * channels) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (std::size_t i = 0; i < frames; ++i)
        frame(i, out);
    return out.status() == QDataStream::Ok;
}

} // namespace

bool writeWav(const QString& path, const std::vector<float>& mono, int rate, int channels)
{
    return writePcm(path, mono.size(), rate, channels, [&](std::size_t i, QDataStream& out) {
        const qint16 v = pcm16(mono[i]);
        for (int c = 0; c < channels; ++c)
            out << v;
    });
}

bool writeStereoWav(const QString& path, const std::vector<float>& left,
                    const std::vector<float>& right, int rate)
{
    auto at = [](const std::vector<float>& s, std::size_t i) { return i < s.size() ? s[i] : 0.0f; };
    return writePcm(
        path, std::max(left.size(), right.size()), rate, 2,
        [&](std::size_t i, QDataStream& out) { out << pcm16(at(left, i)) << pcm16(at(right, i)); });
}

bool encodeMp3(const QString& wav, const QString& mp3)
{
    return encodeMp3(wav, mp3, {QStringLiteral("-b"), QStringLiteral("128")});
}

bool encodeMp3(const QString& wav, const QString& mp3, const QStringList& options)
{
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               QStringList{QStringLiteral("--quiet")} + options + QStringList{wav, mp3});
    // waitForFinished is also false when lame could not be started, and the exit code means
    // something only after a normal exit.
    return lame.waitForFinished(60000) && lame.exitStatus() == QProcess::NormalExit &&
           lame.exitCode() == 0;
}

} // namespace AudioFixtures
