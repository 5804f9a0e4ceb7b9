#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Generated test audio: signals, WAV files and MP3s encoded by the real lame.
namespace AudioFixtures {

std::vector<float> sine(double hz, double rate, double seconds, double amplitude = 0.5);
std::vector<float> silence(double rate, double seconds);
// Uniform white noise in [-amplitude, amplitude], the same for the same seed.
std::vector<float> noise(double rate, double seconds, double amplitude, std::uint32_t seed = 1);
// A tone with `harmonics` partials of falling amplitude: the same music at any rate
// as long as its partials stay below the Nyquist frequency.
std::vector<float> harmonicTone(double hz, int harmonics, double rate, double seconds);
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b);
std::vector<float> scaled(std::vector<float> s, double gain);

// 16-bit PCM WAV; `channels` copies of the mono signal.
bool writeWav(const QString& path, const std::vector<float>& mono, int rate, int channels = 1);
// 16-bit PCM stereo WAV with distinct channels; the shorter one is padded with silence.
bool writeStereoWav(const QString& path, const std::vector<float>& left,
                    const std::vector<float>& right, int rate);
// Encodes a WAV file with lame (quiet, CBR 128 kbit/s); false when lame fails.
bool encodeMp3(const QString& wav, const QString& mp3);
// The same with lame's own options instead of "-b 128" (e.g. "-t" for no
// info frame, "-V 4" for VBR).
bool encodeMp3(const QString& wav, const QString& mp3, const QStringList& options);

} // namespace AudioFixtures
