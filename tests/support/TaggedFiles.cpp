/*
 * Makes short tagged songs in seven formats and takes them apart again, so a test can tell whether
 * changing the tags left the audio alone. make() picks lame, ffmpeg or libsndfile by format name
 * and gives each file the same artist and tone. audioBytes() reads a file whole and cuts out the
 * encoded audio by walking its container, while decodedSamples() decodes it through libsndfile.
 * The parsers answer with an empty array when the layout isn't the one they expect.
 */
#include "TaggedFiles.h"

#include "AudioFixtures.h"
#include "Mp3Tags.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace TaggedFiles {

namespace {

const char* const kArtist = "Tagged Artist";

std::vector<float> tone()
{
    return AudioFixtures::harmonicTone(330.0, 4, 44100.0, 3.0);
}

// An unreadable file gives the same empty array as an empty one; the parsers below turn both into
// an empty result.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// An APE tag goes after the last frame, before the ID3v1 tag, as taggers put it.
bool insertApeTag(const QString& path, const QString& title)
{
    QByteArray bytes = readAll(path);
    // The tag's place is counted back from the 128-byte ID3v1 tag, so a file that doesn't end with
    // one is refused.
    if (bytes.size() < 128 || !bytes.mid(bytes.size() - 128).startsWith("TAG"))
        return false;
    bytes.insert(bytes.size() - 128, Mp3Tags::apev2(title.toUtf8(), 200));
    return writeAll(path, bytes);
}

bool makeMp3(const QString& path, const QString& title)
{
    // The helper files sit beside the target and take its full name, so targets with different
    // names don't collide.
    const QString wav = path + QStringLiteral(".wav");
    const QString cover = path + QStringLiteral(".png");
    // A small PNG is what lame accepts as album art.
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                               "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // The chain stops at the first failure. Its order matters: lame needs the WAV and the cover on
    // disk, and insertApeTag needs the ID3v1 tag at the end of lame's output.
    const bool made =
        AudioFixtures::writeWav(wav, tone(), 44100) && writeAll(cover, png) &&
        AudioFixtures::encodeMp3(
            wav, path,
            {QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("--add-id3v2"),
             QStringLiteral("--tt"), title, QStringLiteral("--ta"), QLatin1String(kArtist),
             QStringLiteral("--tc"), QStringLiteral("a comment"), QStringLiteral("--ti"), cover,
             QStringLiteral("--tv"), QStringLiteral("TXXX=OTHER_TAG=keep me")}) &&
        insertApeTag(path, title);
    // Removed whether or not the encoding worked.
    QFile::remove(wav);
    QFile::remove(cover);
    return made;
}

// AAC in an MP4 container by ffmpeg, with its own title and artist atoms.
bool makeM4a(const QString& path, const QString& title)
{
    const QString wav = path + QStringLiteral(".wav");
    bool made = AudioFixtures::writeWav(wav, tone(), 44100);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-metadata"), QStringLiteral("title=") + title,
                  QStringLiteral("-metadata"), QStringLiteral("artist=") + QLatin1String(kArtist),
                  path});
    // A missing ffmpeg, a timeout, a crash and an error code all end up as false.
    made = made && ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
    QFile::remove(wav);
    return made;
}

int sndfileFormat(const QString& format)
{
    if (format == QLatin1String("flac"))
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (format == QLatin1String("ogg"))
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (format == QLatin1String("opus"))
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    if (format == QLatin1String("wav"))
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (format == QLatin1String("aiff"))
        return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    // Zero means an unknown name; make() relies on it to refuse the format.
    return 0;
}

bool makeWithSndfile(const QString& format, const QString& path, const QString& title)
{
    SF_INFO info{};
    // Opus doesn't take 44100 Hz. The samples are the same 132300 in both cases, so the Opus file
    // lasts about 2.76 s instead of 3 s and sounds higher.
    info.samplerate = format == QLatin1String("opus") ? 48000 : 44100;
    info.channels = 1;
    info.format = sndfileFormat(format);
    const QByteArray name = QFile::encodeName(path);
    SNDFILE* file = sf_open(name.constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const QByteArray titleText = title.toUtf8();
    // Set before the samples are written, so the texts can go into the metadata ahead of the
    // audio.
    sf_set_string(file, SF_STR_TITLE, titleText.constData());
    sf_set_string(file, SF_STR_ARTIST, kArtist);
    const std::vector<float> samples = tone();
    const sf_count_t written = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    return sf_close(file) == 0 && written == sf_count_t(samples.size());
}

// Joins four 7-bit groups into a number: 00 00 02 2C gives 2 * 128 + 44 = 300.
quint32 syncSafe(const char* b)
{
    return (quint32(b[0] & 0x7f) << 21) | (quint32(b[1] & 0x7f) << 14) |
           (quint32(b[2] & 0x7f) << 7) | quint32(b[3] & 0x7f);
}

QByteArray mpegFrames(const QByteArray& bytes)
{
    if (!bytes.startsWith("ID3") || bytes.size() < 10)
        return {};
    // The tag's size leaves out its 10-byte header, and also the 10-byte footer that flag 0x10
    // announces.
    const int start = 10 + int(syncSafe(bytes.constData() + 6)) + ((bytes[5] & 0x10) ? 10 : 0);
    int end = bytes.size();
    // ID3v1 has to come off first, since the APE footer is looked for at the very end of what
    // remains.
    if (end >= 128 && bytes.mid(end - 128, 3) == "TAG")
        end -= 128;
    // An APE tag ends with its footer; its size counts items and footer.
    if (end >= 32 && bytes.mid(end - 32, 8) == "APETAGEX") {
        // In the 32-byte footer the size follows 8 bytes of magic and 4 of version, hence offset
        // 12; the item count comes next, then the flags at 20.
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + end - 32 + 12);
        const quint32 flags = qFromLittleEndian<quint32>(bytes.constData() + end - 32 + 20);
        // The size leaves out a header, so 32 more go when the top flag says there is one. A tag
        // with size 277 is removed as 309 bytes.
        end -= int(size) + ((flags & 0x80000000u) ? 32 : 0);
    }
    // Tags that claim the whole file or more give an empty result rather than a negative length.
    return start < end ? bytes.mid(start, end - start) : QByteArray();
}

QByteArray flacFrames(const QByteArray& bytes)
{
    if (!bytes.startsWith("fLaC"))
        return {};
    int at = 4;
    bool last = false;
    while (!last && at + 4 <= bytes.size()) {
        // The top bit of a metadata block's first byte marks the last block; the audio frames
        // start right after it.
        last = (bytes[at] & 0x80) != 0;
        // A 24-bit big-endian length without the 4-byte block header. The quint8 casts keep bytes
        // from 0x80 up from turning negative. A first block of 34 bytes moves `at` from 4 to 42.
        const int length = (int(quint8(bytes[at + 1])) << 16) | (int(quint8(bytes[at + 2])) << 8) |
                           int(quint8(bytes[at + 3]));
        at += 4 + length;
    }
    // If the bytes run out before a block marked as last, there is no known start of audio.
    return last && at < bytes.size() ? bytes.mid(at) : QByteArray();
}

// The content of the first chunk or atom of type `id`, walking a list of
// them from `at`, each with a 4-byte size (the byte order given) and type.
QByteArray findChunk(const QByteArray& bytes, int at, const char* id, bool bigEndian,
                     bool sizeCountsHeader)
{
    while (at + 8 <= bytes.size()) {
        // An MP4 atom has its size before its type, an IFF or RIFF chunk has it after.
        const quint32 raw =
            bigEndian ? qFromBigEndian<quint32>(bytes.constData() + at + (sizeCountsHeader ? 0 : 4))
                      : qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const int size = int(raw);
        // Sizes from 2 GiB up turn negative as int. An atom size below 8 can't cover its own
        // header, and a zero would keep the loop on the spot.
        if (size < 0 || (sizeCountsHeader && size < 8))
            return {};
        const int type = sizeCountsHeader ? at + 4 : at;
        if (bytes.mid(type, 4) == id)
            return sizeCountsHeader ? bytes.mid(at + 8, size - 8) : bytes.mid(at + 8, size);
        // Chunks are padded to an even length that their size doesn't show: size 5 advances 8 + 5
        // + 1 = 14. An atom's size already covers everything.
        at += sizeCountsHeader ? size : 8 + size + (size & 1);
    }
    return {};
}

QByteArray wavData(const QByteArray& bytes)
{
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    // Chunks start after "RIFF", the size and "WAVE". Others may stand before or after "data", so
    // the list is walked instead of assuming a fixed offset.
    int at = 12;
    while (at + 8 <= bytes.size()) {
        const int size = int(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

} // namespace

// Each name here is accepted by make(); a new one needs a branch there or in sndfileFormat.
QStringList formats()
{
    return {QStringLiteral("mp3"),  QStringLiteral("flac"), QStringLiteral("ogg"),
            QStringLiteral("opus"), QStringLiteral("wav"),  QStringLiteral("aiff"),
            QStringLiteral("m4a")};
}

bool make(const QString& format, const QString& path, const QString& title)
{
    if (format == QLatin1String("mp3"))
        return makeMp3(path, title);
    if (format == QLatin1String("m4a"))
        return makeM4a(path, title);
    // The name is checked first, so an unknown format fails before a file is opened.
    return sndfileFormat(format) != 0 && makeWithSndfile(format, path, title);
}

// "ogg" and "opus" have no parser here and give an empty array; decodedSamples() is the way to
// compare those. Two empty results compare equal, so a test should also check that the bytes
// aren't empty.
QByteArray audioBytes(const QString& format, const QString& path)
{
    const QByteArray bytes = readAll(path);
    if (format == QLatin1String("mp3"))
        return mpegFrames(bytes);
    if (format == QLatin1String("flac"))
        return flacFrames(bytes);
    if (format == QLatin1String("wav"))
        return wavData(bytes);
    // The chunk list starts after the 12 bytes of "FORM", size and "AIFF". The SSND content begins
    // with its 8 bytes of offset and block size, which stay in the result.
    if (format == QLatin1String("aiff") && bytes.startsWith("FORM") && bytes.mid(8, 4) == "AIFF")
        return findChunk(bytes, 12, "SSND", true, false);
    if (format == QLatin1String("m4a"))
        return findChunk(bytes, 0, "mdat", true, true);
    return {};
}

std::vector<float> decodedSamples(const QString& path)
{
    SF_INFO info{};
    const QByteArray name = QFile::encodeName(path);
    SNDFILE* file = sf_open(name.constData(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> samples(std::size_t(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // Cut to the frames really decoded, so a short read leaves no trailing zeros that look like
    // silence; a negative count is taken as none.
    samples.resize(std::size_t(std::max<sf_count_t>(read, 0) * info.channels));
    return samples;
}

} // namespace TaggedFiles
