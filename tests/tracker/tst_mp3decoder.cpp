#include "AudioFixtures.h"
#include "CapturedFd.h"
#include "Mp3Decoder.h"
#include "Mp3Tags.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <random>

namespace {

// Encodes `left` (and `right`, when given) at `rate`; the MP3's path, or an
// empty string when lame failed.
QString makeMp3(const QTemporaryDir& dir, const QString& name, const std::vector<float>& left,
                const std::vector<float>& right, int rate,
                const QStringList& lameOptions = {QStringLiteral("-b"), QStringLiteral("128")})
{
    const QString wav = dir.filePath(name + QStringLiteral(".wav"));
    const QString mp3 = dir.filePath(name);
    const bool written = right.empty() ? AudioFixtures::writeWav(wav, left, rate)
                                       : AudioFixtures::writeStereoWav(wav, left, right, rate);
    return written && AudioFixtures::encodeMp3(wav, mp3, lameOptions) ? mp3 : QString();
}

DecodedAudio decodeFile(const QString& path)
{
    return Mp3Decoder().decode(QFile::encodeName(path).constData());
}

double rms(const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(v[i]) * v[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// lame's quantisation costs a pure tone up to about 5 % of its level.
bool closeLevel(double measured, double expected)
{
    return std::abs(measured - expected) <= 0.1 * expected + 0.005;
}

} // namespace

class TestMp3Decoder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Gapless files (lame writes their delay and padding) decode to exactly
    // the source's frames, the end of the last read included; one value per
    // frame, time-aligned with the source.
    void decodesEveryFrameOfTheFirstChannel_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        for (int rate : {22050, 44100, 48000})
            for (int channels : {1, 2})
                QTest::addRow("%d Hz, %d channel(s)", rate, channels) << rate << channels;
    }
    void decodesEveryFrameOfTheFirstChannel()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        // 1.3 s: no whole number of MP3 frames, so the last read is a part one.
        const std::vector<float> tone = AudioFixtures::sine(440, rate, 1.3, 0.5);
        const std::vector<float> none =
            channels == 2 ? AudioFixtures::silence(rate, 1.3) : std::vector<float>();
        const QString mp3 = makeMp3(m_dir, QStringLiteral("tone-%1-%2.mp3").arg(rate).arg(channels),
                                    tone, none, rate);
        QVERIFY(!mp3.isEmpty());

        const DecodedAudio audio = decodeFile(mp3);
        QCOMPARE(audio.frames, int(tone.size()));
        QCOMPARE(audio.stored(), audio.frames);
        QVERIFY(closeLevel(rms(audio.pcm, 0, audio.pcm.size()), 0.5 / std::sqrt(2.0)));
        double worst = 0.0;
        for (std::size_t i = 0; i < tone.size(); ++i)
            worst = std::max(worst, std::abs(double(audio.pcm[i]) - tone[i]));
        QVERIFY2(worst < 0.05, qPrintable(QString::number(worst)));
    }

    // The read that reports the end carries the song's last samples.
    void keepsTheEndOfTheSong_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("mono") << 1;
        QTest::newRow("stereo") << 2;
    }
    void keepsTheEndOfTheSong()
    {
        QFETCH(int, channels);
        // Silence, then a last 20 ms of tone: all of it in the final read.
        const std::vector<float> song = AudioFixtures::concat(
            AudioFixtures::silence(44100, 1.0), AudioFixtures::sine(1000, 44100, 0.02, 0.5));
        const QString mp3 = makeMp3(m_dir, QStringLiteral("end-%1.mp3").arg(channels), song,
                                    channels == 2 ? song : std::vector<float>(), 44100);
        QVERIFY(!mp3.isEmpty());
        const DecodedAudio audio = decodeFile(mp3);
        QCOMPARE(audio.stored(), int(song.size()));
        const std::size_t n = audio.pcm.size();
        QVERIFY(rms(audio.pcm, n - 800, n) > 0.25);
    }

    void takesTheLeftChannelOfAStereoFile_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::newRow("tone left") << 0.6 << 0.0;
        QTest::newRow("tone right") << 0.0 << 0.6;
        QTest::newRow("both, different levels") << 0.2 << 0.7;
    }
    void takesTheLeftChannelOfAStereoFile()
    {
        QFETCH(double, left);
        QFETCH(double, right);
        const QString mp3 = makeMp3(m_dir, QStringLiteral("lr-%1-%2.mp3").arg(left).arg(right),
                                    AudioFixtures::sine(440, 44100, 1.0, left),
                                    AudioFixtures::sine(660, 44100, 1.0, right), 44100);
        QVERIFY(!mp3.isEmpty());
        const DecodedAudio audio = decodeFile(mp3);
        QCOMPARE(audio.frames, 44100);
        const double level = rms(audio.pcm, 0, audio.pcm.size());
        QVERIFY2(closeLevel(level, left / std::sqrt(2.0)), qPrintable(QString::number(level)));
    }

    // A full-scale square wave clips in the decoder: -32768 and 32767 are
    // reached, and become -1 and 32767 / 32768.
    void sixteenBitValuesAreDividedBy32768()
    {
        std::vector<float> square(44100);
        for (std::size_t i = 0; i < square.size(); ++i)
            square[i] = (i / 220) % 2 ? -1.0f : 1.0f;
        const QString mp3 = makeMp3(m_dir, QStringLiteral("square.mp3"), square, {}, 44100);
        QVERIFY(!mp3.isEmpty());
        const DecodedAudio audio = decodeFile(mp3);
        QVERIFY(audio.frames > 0);
        const auto [low, high] = std::minmax_element(audio.pcm.begin(), audio.pcm.end());
        QCOMPARE(*low, -1.0f);
        QCOMPARE(*high, 0.999969482421875f);
    }

    // lame without its info frame: the length is an estimate and the
    // decoder's delay and padding stay in, so a frame or two more arrive.
    void filesWithoutAnInfoFrameDecodeWhole()
    {
        const std::vector<float> tone = AudioFixtures::sine(440, 44100, 1.3, 0.5);
        const QString mp3 =
            makeMp3(m_dir, QStringLiteral("plain.mp3"), tone, {}, 44100,
                    {QStringLiteral("-t"), QStringLiteral("-b"), QStringLiteral("128")});
        QVERIFY(!mp3.isEmpty());
        const DecodedAudio audio = decodeFile(mp3);
        QCOMPARE(audio.stored(), audio.frames);
        QVERIFY2(audio.frames >= int(tone.size()) && audio.frames <= int(tone.size()) + 3 * 1152,
                 qPrintable(QString::number(audio.frames)));
        QVERIFY(Mp3Decoder::sampleCount(QFile::encodeName(mp3).constData()) > 12000);
    }

    // Two songs back to back: the first one's info frame announces 1 s, the
    // file holds 4. The array grows to take it all.
    void aFileLongerThanItAnnouncesDecodesWhole()
    {
        const QString first = makeMp3(m_dir, QStringLiteral("first.mp3"),
                                      AudioFixtures::sine(440, 44100, 1.0, 0.5), {}, 44100);
        const QString second = makeMp3(m_dir, QStringLiteral("second.mp3"),
                                       AudioFixtures::sine(880, 44100, 3.0, 0.5), {}, 44100);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QString joined = m_dir.filePath(QStringLiteral("joined.mp3"));
        QVERIFY(TestFiles::write(joined, TestFiles::read(first) + TestFiles::read(second)));
        const QByteArray path = QFile::encodeName(joined);
        QCOMPARE(Mp3Decoder::sampleCount(path.constData()), 44100 + 12000);

        const DecodedAudio audio = decodeFile(joined);
        QCOMPARE(audio.stored(), audio.frames);
        QVERIFY2(audio.frames >= 4 * 44100, qPrintable(QString::number(audio.frames)));
        QVERIFY(rms(audio.pcm, audio.pcm.size() - 44100, audio.pcm.size() - 4410) > 0.3);
    }

    // Files as users have them: tags before and after the audio, or cut short.
    void taggedAndCutFiles_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<double>("keep"); // share of the audio bytes kept
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        const int n = 88200;
        QTest::newRow("ID3v2 with a cover")
            << Mp3Tags::id3v2("Cover", 300000) << QByteArray() << 1.0 << n << n;
        QTest::newRow("ID3v1 at the end") << QByteArray() << Mp3Tags::id3v1("End") << 1.0 << n << n;
        QTest::newRow("APEv2 and ID3v1")
            << QByteArray() << Mp3Tags::apev2("Ape", 20000) + Mp3Tags::id3v1("End") << 1.0 << n
            << n + 1152;
        QTest::newRow("cut in half")
            << QByteArray() << QByteArray() << 0.5 << n / 2 - 2304 << n / 2 + 2304;
    }
    void taggedAndCutFiles()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(double, keep);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        const QString plain = makeMp3(m_dir, QStringLiteral("layout.mp3"),
                                      AudioFixtures::sine(440, 44100, 2.0, 0.5), {}, 44100);
        QVERIFY(!plain.isEmpty());
        const QByteArray audio = TestFiles::read(plain);
        const QString path = m_dir.filePath(QStringLiteral("laid-out.mp3"));
        QVERIFY(TestFiles::write(path, before + audio.left(int(audio.size() * keep)) + after));
        const DecodedAudio decoded = decodeFile(path);
        QCOMPARE(decoded.stored(), decoded.frames);
        QVERIFY2(decoded.frames >= lowest && decoded.frames <= highest,
                 qPrintable(QString::number(decoded.frames)));
    }

    void filesWithoutAudioGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file at all
        QTest::newRow("missing") << QByteArray("-");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not an mp3\n").repeated(2000);
        std::mt19937 gen(7);
        QByteArray noise(300000, '\0');
        for (char& c : noise)
            c = char(gen() & 0xff);
        QTest::newRow("random bytes") << noise;
    }
    void filesWithoutAudioGiveNothing()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(
            QStringLiteral("nothing-%1.mp3").arg(QLatin1String(QTest::currentDataTag())));
        if (content != "-")
            QVERIFY(TestFiles::write(path, content));
        const QByteArray name = QFile::encodeName(path);
        CapturedFd err(2);
        QCOMPARE(Mp3Decoder::sampleCount(name.constData()), -1);
        const DecodedAudio audio = Mp3Decoder().decode(name.constData());
        int calls = 0;
        const long long streamed =
            Mp3Decoder().decode(name.constData(), [&calls](const float*, std::size_t) { ++calls; });
        const QByteArray said = err.take();
        QCOMPARE(audio.frames, 0);
        QVERIFY(audio.pcm.empty());
        QCOMPARE(streamed, -1LL);
        QCOMPARE(calls, 0);
        QVERIFY2(said.startsWith("Trouble with mpg123: "), said.constData());
    }

    // An info frame may announce any length: the in-memory decode reserves no
    // more than the file's bytes can hold (found by fuzz_mp3decoder: 345 MB
    // reserved for a file of 281 bytes), and still decodes what is there.
    void aForgedFrameCountReservesOnlyWhatTheFileHolds()
    {
        const std::vector<float> tone = AudioFixtures::sine(440, 44100, 0.25, 0.5);
        const QString mp3 = makeMp3(m_dir, QStringLiteral("forged-source.mp3"), tone, {}, 44100);
        QVERIFY(!mp3.isEmpty());
        QByteArray bytes = TestFiles::read(mp3);
        // lame's info frame: "Info", big-endian flags (bit 0: a frame count
        // follows), then the count.
        const int tag = bytes.indexOf("Info");
        QVERIFY(tag > 0 && tag + 12 <= bytes.size());
        QVERIFY(bytes[tag + 7] & 1);
        bytes.replace(tag + 8, 4, QByteArray::fromHex("7ffffff0"));
        const QString forged = m_dir.filePath(QStringLiteral("forged.mp3"));
        QVERIFY(TestFiles::write(forged, bytes));

        const QByteArray name = QFile::encodeName(forged);
        QVERIFY(Mp3Decoder::sampleCount(name.constData()) > 1000000000); // believed
        const DecodedAudio audio = Mp3Decoder().decode(name.constData());
        QVERIFY2(audio.pcm.capacity() <= std::size_t(24 * bytes.size()),
                 qPrintable(QString::number(audio.pcm.capacity())));
        QCOMPARE(audio.stored(), audio.frames);
        QVERIFY2(audio.frames >= int(tone.size()) && audio.frames <= int(tone.size()) + 3 * 1152,
                 qPrintable(QString::number(audio.frames)));
    }

    void aNullPathGivesNothing()
    {
        CapturedFd err(2);
        QCOMPARE(Mp3Decoder::sampleCount(nullptr), -1);
        QCOMPARE(Mp3Decoder().decode(nullptr).frames, 0);
        QVERIFY(err.take().startsWith("Trouble with mpg123: "));
    }

    // The path reaches libmpg123 as the file system's bytes.
    void nonAsciiNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Spanish") << QStringLiteral("Canci\u00f3n de cuna.mp3");
        QTest::newRow("Japanese") << QStringLiteral("\u96e8\u306e\u6b4c.mp3");
    }
    void nonAsciiNames()
    {
        QFETCH(QString, name);
        const QString mp3 = makeMp3(m_dir, QStringLiteral("ascii.mp3"),
                                    AudioFixtures::sine(440, 44100, 1.0, 0.5), {}, 44100);
        QVERIFY(!mp3.isEmpty());
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        QVERIFY(QFile::copy(mp3, path));
        QCOMPARE(decodeFile(path).frames, 44100);
        CapturedFd err(2);
        QCOMPARE(Mp3Decoder().decode(path.toLatin1().constData()).frames, 0); // not the file's name
        err.take();
    }
};

QTEST_GUILESS_MAIN(TestMp3Decoder)
#include "tst_mp3decoder.moc"
