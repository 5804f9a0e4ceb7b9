/*
 * Encodes a few short signals, then cuts, joins and patches the resulting bytes in memory to make
 * each damaged file. write() drives it: makeSources() fills a Sources, contents() pairs every name
 * and expectation with its bytes, and the loop stores them. A helper that cannot do its work
 * returns nothing, which write() takes as failure. The FIFO and the link have no bytes and are
 * made separately at the end.
 */
#include "BadMp3s.h"

#include "AudioFixtures.h"
#include "Mp3Tags.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <functional>
#include <random>

#include <sys/stat.h>

namespace BadMp3s {

// The zz keeps this name last in alphabetical order, even after "zeros.mp3".
const char* const kVanishesBeforeRead = "zz vanishes before it is read.mp3";
const char* const kVanishesBeforeDrawn = "vanishes before it is drawn.mp3";

namespace {

constexpr int kRate = 44100;

QByteArray randomBytes(int size, unsigned seed)
{
    // The standard fixes this generator's output for a given seed, so the bytes are the same on
    // every run and platform.
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(gen() & 0xff);
    return bytes;
}

// Bytes of an MPEG-1 Layer III frame: 144 * bit rate / sample rate, plus padding.
int firstFrameLength(const QByteArray& mp3)
{
    static const int kKbps[] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 0};
    static const int kHz[] = {44100, 48000, 32000, 0};
    if (mp3.size() < 4 || quint8(mp3[0]) != 0xff)
        return 0;
    // The third header byte holds the bit rate index, the sample rate index and the padding bit.
    // For 0x92 these are 9, 0 and 1: 144000 * 128 / 44100 gives 417, plus 1 makes 418. A reserved
    // sample rate index yields 0 and avoids the division.
    const int b2 = quint8(mp3[2]);
    const int hz = kHz[(b2 >> 2) & 3];
    return hz ? 144000 * kKbps[b2 >> 4] / hz + ((b2 >> 1) & 1) : 0;
}

// The frame count the Xing or Info header of the first frame announces, replaced.
QByteArray withAnnouncedFrames(QByteArray mp3, quint32 frames)
{
    // A match beyond byte 64 is taken for audio data that happens to spell the word, not for the
    // header.
    int at = mp3.indexOf("Info");
    if (at < 0 || at > 64)
        at = mp3.indexOf("Xing");
    // Four flag bytes follow the name, and the lowest bit of the last one says that a frame count
    // comes next. With the name at 36, the flags are bytes 40 to 43 and the count is bytes 44 to
    // 47, big-endian.
    if (at < 0 || at > 64 || !(quint8(mp3[at + 7]) & 1))
        return {};
    qToBigEndian(frames, mp3.data() + at + 8);
    return mp3;
}

// An ID3v2.3 tag whose header says it holds `announced` bytes, around `frames`.
QByteArray id3WithSize(quint32 announced, const QByteArray& frames)
{
    QByteArray tag("ID3\x03\0\0", 6);
    // ID3v2 sizes carry seven bits per byte with the top bit clear, so 257 becomes 00 00 02 01.
    // The largest size that fits is 0x0fffffff; higher bits would be dropped.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((announced >> shift) & 0x7f));
    return tag + frames;
}

// A text frame whose size field says two gigabytes.
QByteArray lyingFrame()
{
    // The frame is really 4 + 6 + 5 = 15 bytes long, and contents() puts that true length in the
    // tag header, so only the frame's own size field lies. The explicit length 5 keeps the leading
    // zero, the text encoding byte.
    QByteArray frame("TIT2");
    frame += QByteArray::fromHex("7fffffff0000");
    return frame + QByteArray("\0Lies", 5);
}

// Valid-looking MPEG-1 Layer III headers every frame's length, noise between.
QByteArray noiseWithSyncs(int size)
{
    QByteArray bytes = randomBytes(size, 11);
    const QByteArray header = QByteArray::fromHex("fffb9064");
    for (int at = 0; at + header.size() <= bytes.size(); at += 418)
        bytes.replace(at, header.size(), header);
    return bytes;
}

struct Sources
{
    QByteArray bare; // no Info frame, no tags
    QByteArray info; // lame's Info frame first
    QByteArray wav;
    QByteArray silence;
    QByteArray lowRate; // 8 kHz mono frames
};

bool encode(const QString& scratch, const std::vector<float>& signal, int rate, int channels,
            const QStringList& options, QByteArray* mp3, QByteArray* wav = nullptr)
{
    // Both names are reused by every call, so the results must be read into memory before the next
    // encoding overwrites them.
    const QString w = QDir(scratch).filePath(QStringLiteral("bad-source.wav"));
    const QString m = QDir(scratch).filePath(QStringLiteral("bad-source.mp3"));
    if (!AudioFixtures::writeWav(w, signal, rate, channels) ||
        !AudioFixtures::encodeMp3(w, m, options))
        return false;
    *mp3 = TestFiles::read(m);
    if (wav)
        *wav = TestFiles::read(w);
    return !mp3->isEmpty();
}

bool makeSources(const QString& scratch, Sources* s)
{
    using namespace AudioFixtures;
    const std::vector<float> music =
        concat(harmonicTone(196, 5, kRate, 3.0), noise(kRate, 3.0, 0.5, 21));
    const QStringList cbr{QStringLiteral("-b"), QStringLiteral("128")};
    // With -t lame leaves out its Info frame, so the bare file starts with real audio and its
    // first frame can be cut out alone. withAnnouncedFrames() needs the header and therefore works
    // on the info variant.
    return encode(scratch, music, kRate, 2, cbr + QStringList{QStringLiteral("-t")}, &s->bare,
                  &s->wav) &&
           encode(scratch, music, kRate, 2, cbr, &s->info) &&
           encode(scratch, silence(kRate, 4.0), kRate, 2, cbr, &s->silence) &&
           encode(scratch, sine(440, 8000, 2.0), 8000, 1,
                  {QStringLiteral("-b"), QStringLiteral("16")}, &s->lowRate);
}

QList<QPair<File, QByteArray>> contents(const Sources& s)
{
    // The seconds given below follow from the sizes: at 128 kbit/s a second takes 16000 bytes, so
    // the six-second song is about 96000. Half of it is 3 s (bound 3.1) and nine tenths 5.4 s
    // (bound 5.5). The 20000 noise bytes could pass for 1.25 s more (bound 7.4), and the 2 s of
    // low-rate frames make 8 s (bound 8.1).
    const QByteArray& b = s.bare;
    const int half = b.size() / 2;
    const QByteArray tagged = Mp3Tags::id3v2("Cut", 30000) + b;
    // Drops the ten-byte tag header and keeps the frames, so that id3WithSize() can put its own
    // header before them.
    const QByteArray frames = Mp3Tags::id3v2("Sized", 0).mid(10);
    using C = Content;
    return {
        {{QStringLiteral("empty.mp3"), C::Nothing}, QByteArray()},
        {{QStringLiteral("one byte.mp3"), C::Nothing}, QByteArray("\xff", 1)},
        {{QStringLiteral("a frame header.mp3"), C::Nothing}, b.left(4)},
        {{QStringLiteral("cut at 100 bytes.mp3"), C::Garbage}, b.left(100)},
        {{QStringLiteral("cut at 1000 bytes.mp3"), C::Garbage}, b.left(1000)},
        {{QStringLiteral("cut at a tenth.mp3"), C::Garbage}, b.left(b.size() / 10)},
        {{QStringLiteral("cut at half, mid-frame.mp3"), C::Music, 3.1}, b.left(half + 7)},
        {{QStringLiteral("cut at nine tenths.mp3"), C::Music, 5.5},
         s.info.left(s.info.size() * 9 / 10)},
        {{QStringLiteral("cut inside its tag.mp3"), C::Nothing}, tagged.left(5000)},
        {{QStringLiteral("random bytes.mp3"), C::Garbage}, randomBytes(65536, 7)},
        {{QStringLiteral("noise between frame headers.mp3"), C::Garbage}, noiseWithSyncs(65536)},
        {{QStringLiteral("zeros.mp3"), C::Nothing}, QByteArray(65536, '\0')},
        {{QStringLiteral("text.mp3"), C::Nothing}, QByteArray("not music\n").repeated(1000)},
        {{QStringLiteral("a tag only.mp3"), C::Nothing}, Mp3Tags::id3v2("Only a tag", 2000)},
        {{QStringLiteral("an ID3v1 tag only.mp3"), C::Nothing}, Mp3Tags::id3v1("Only ID3v1")},
        {{QStringLiteral("tags, no audio.mp3"), C::Nothing},
         Mp3Tags::id3v2("Tags", 500) + Mp3Tags::apev2("Tags", 500) + Mp3Tags::id3v1("Tags")},
        {{QStringLiteral("a WAV renamed.mp3"), C::Garbage}, s.wav},
        {{QStringLiteral("a huge picture.mp3"), C::Music, 6.1},
         Mp3Tags::id3v2("Huge", 8 << 20) + b},
        {{QStringLiteral("tag size lies.mp3"), C::Garbage}, id3WithSize(0x0fffffff, frames) + b},
        {{QStringLiteral("frame size lies.mp3"), C::Music, 6.1},
         id3WithSize(quint32(lyingFrame().size()), lyingFrame()) + b},
        {{QStringLiteral("one frame.mp3"), C::Garbage}, b.left(firstFrameLength(b))},
        {{QStringLiteral("silence.mp3"), C::Garbage}, s.silence},
        {{QStringLiteral("length lies, hours.mp3"), C::Music, 6.1},
         withAnnouncedFrames(s.info, 0x00ffffff)},
        {{QStringLiteral("length lies, a blink.mp3"), C::Music, 6.1},
         withAnnouncedFrames(s.info, 10)},
        {{QStringLiteral("noise in the middle.mp3"), C::Music, 7.4},
         b.left(half) + randomBytes(20000, 9) + b.mid(half)},
        {{QStringLiteral("rate changes.mp3"), C::Music, 8.1}, s.lowRate + b},
        {{QString::fromLatin1(kVanishesBeforeRead), C::Nothing}, b},
        {{QString::fromLatin1(kVanishesBeforeDrawn), C::Garbage}, b},
    };
}

} // namespace

QList<File> write(const QString& dir, const QString& scratch)
{
    Sources sources;
    if (!QDir().mkpath(dir) || !makeSources(scratch, &sources))
        return {};
    QList<File> files;
    for (const auto& entry : contents(sources)) {
        // Empty bytes mean that a helper gave up, for instance because no Info header was found;
        // only empty.mp3 is meant to be empty. Files already written stay in place on failure.
        if ((entry.second.isEmpty() && entry.first.name != QLatin1String("empty.mp3")) ||
            !TestFiles::write(QDir(dir).filePath(entry.first.name), entry.second))
            return {};
        files << entry.first;
    }
    // Not regular files: nothing may wait on them or follow them.
    const File fifo{QStringLiteral("a FIFO.mp3"), Content::Nothing};
    const File link{QStringLiteral("a dangling link.mp3"), Content::Nothing};
    // Neither mkfifo() nor QFile::link() replaces an existing name, so a second write() into the
    // same folder fails here.
    if (::mkfifo(QFile::encodeName(QDir(dir).filePath(fifo.name)).constData(), 0600) != 0 ||
        !QFile::link(QDir(dir).filePath(QStringLiteral("nowhere/at all.mp3")),
                     QDir(dir).filePath(link.name)))
        return {};
    return files << fifo << link;
}

} // namespace BadMp3s
