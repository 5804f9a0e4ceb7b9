/*
 * Feeds the analyzer and the audio source with inputs made on the spot: a scripted in-memory tone
 * that can break off in several ways, WAV files built byte by byte, and MP3 parts glued together.
 * Some tests run a whole analysis and look at the features, the note and the error; others stop at
 * an opened source and count the samples it delivers. The slots ending in _data fill a table, and
 * QtTest runs the slot of the same name once per row, fetching the columns by name. Files live in
 * a temporary directory local to each test, so the tests share no state.
 */
#include "AudioFixtures.h"
#include "TestFiles.h"
#include "audio/AudioSource.h"
#include "extraction/FileAnalyzer.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <limits>
#include <new>
#include <stdexcept>

using namespace Sentio;

namespace {

// A source that plays `blocks` reads of a 440 Hz tone and then does `end`.
class ScriptedSource : public AudioSource
{
public:
    // FailDecoding and Finish both end in a read of 0; what sets them apart is the reason recorded
    // through fail().
    enum End { Finish, Throw, ThrowBadAlloc, FailDecoding };

    ScriptedSource(int blocks, End end) : m_blocks(blocks), m_end(end) { m_rate = 44100.0; }

    // Fills whatever capacity the caller offers, so the length of the audio is the number of
    // blocks times the caller's buffer size. m_t runs on across reads, which keeps the tone free
    // of jumps at block borders.
    std::size_t read(float* mono, std::size_t capacity) override
    {
        // The count is compared before it is raised: with 2 blocks, calls one and two give audio
        // and the third reaches the end; with 0 blocks the first call does.
        if (m_reads++ < m_blocks) {
            for (std::size_t i = 0; i < capacity; ++i)
                mono[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(m_t++) / m_rate));
            return capacity;
        }
        switch (m_end) {
        case Throw:
            throw std::runtime_error("the disk went away");
        case ThrowBadAlloc:
            throw std::bad_alloc();
        case FailDecoding:
            fail("a broken frame");
            break;
        case Finish:
            break;
        }
        return 0;
    }

private:
    int m_blocks;
    End m_end;
    int m_reads = 0;
    long m_t = 0;
};

// A 16-bit PCM WAV header announcing `channels`, followed by `frames` frames of silence.
QByteArray wavWithChannels(int channels, int frames)
{
    auto le16 = [](int v) { QByteArray b(2, '\0'); qToLittleEndian(quint16(v), b.data()); return b; };
    auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    // Two bytes per sample: 2 channels and 9000 frames make 36000 bytes.
    const quint32 data = quint32(channels) * 2u * quint32(frames);
    // The RIFF size leaves out its own 8 bytes and counts the rest of the header: 4 for WAVE, 24
    // for the fmt chunk and 8 for the data chunk's head, which makes 36.
    return "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(channels) +
           le32(44100) + le32(44100u * 2u * quint32(channels)) + le16(2 * channels) + le16(16) +
           "data" + le32(data) + QByteArray(int(data), '\0');
}

// A mono 32-bit float WAV, which can hold NaN and infinity.
bool writeFloatWav(const QString& path, const std::vector<float>& s)
{
    auto le16 = [](int v) { QByteArray b(2, '\0'); qToLittleEndian(quint16(v), b.data()); return b; };
    auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const quint32 data = quint32(s.size() * 4);
    // Format 3 is IEEE float, where the PCM header above has 1; a frame is a single 4-byte sample.
    QByteArray bytes = "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + le16(3) + le16(1) +
                       le32(44100) + le32(44100u * 4u) + le16(4) + le16(32) + "data" + le32(data);
    bytes.append(reinterpret_cast<const char*>(s.data()), int(data));
    return TestFiles::write(path, bytes);
}

} // namespace

class TestFileAnalyzer : public QObject
{
    Q_OBJECT

private slots:
    // Whatever the decoding thread meets becomes the file's reason; the host lives on.
    void decoderFaultsBecomeTheFilesReason_data()
    {
        QTest::addColumn<int>("blocks");
        // The enum travels as an int, which QtTest can store without a metatype declaration; the
        // test casts it back.
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("analysed");
        QTest::addColumn<QString>("message"); // in the error, or in the note when analysed
        QTest::newRow("throws at once") << 0 << int(ScriptedSource::Throw) << false
                                        << QStringLiteral("decoding stopped: the disk went away");
        QTest::newRow("throws midway") << 3 << int(ScriptedSource::Throw) << false
                                       << QStringLiteral("decoding stopped: the disk went away");
        QTest::newRow("out of memory") << 1 << int(ScriptedSource::ThrowBadAlloc) << false
                                       << QStringLiteral("decoding stopped: std::bad_alloc");
        QTest::newRow("broken before any sample") << 0 << int(ScriptedSource::FailDecoding) << false
                                                  << QStringLiteral("could not be decoded: a broken frame");
        // Two reads of 65536 samples are 131072, which at 44100 Hz is 2.97 s, so the note says
        // 3.0.
        QTest::newRow("broken after some audio") << 2 << int(ScriptedSource::FailDecoding) << true
                                                 << QStringLiteral("undecodable data after 3.0 s (a broken frame)");
        QTest::newRow("no audio") << 0 << int(ScriptedSource::Finish) << false
                                  << QStringLiteral("holds no audio");
        QTest::newRow("complete") << 2 << int(ScriptedSource::Finish) << true << QString();
    }
    void decoderFaultsBecomeTheFilesReason()
    {
        QFETCH(int, blocks);
        QFETCH(int, end);
        QFETCH(bool, analysed);
        QFETCH(QString, message);
        ScriptedSource source(blocks, ScriptedSource::End(end));
        FileAnalyzer analyzer(512, true, 1);
        FileFeatures out;
        std::string error;
        QCOMPARE(analyzer.analyze(source, out, error), analysed);
        // A file that was analysed can still have something to report: that goes to the note,
        // while error explains a refusal.
        const QString said = QString::fromStdString(analysed ? out.note : error);
        if (message.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.contains(message), qPrintable(said));
        if (analysed) {
            // The source fills any buffer it is given, so this also pins the analyzer's read size
            // at 65536 samples: 2 blocks must give 131072.
            QCOMPARE(out.samples, long(blocks) * 65536);
            QCOMPARE(int(out.vectors.size()), 1);
        }
    }

    // A header's channel count sizes the decoder's buffers, so it is bounded.
    void channelCountsAreBounded_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("readable");
        QTest::newRow("2") << 2 << true;
        // 64 and 65 sit on either side of the limit; a change of the limit has to move both rows.
        QTest::newRow("64") << 64 << true;
        QTest::newRow("65") << 65 << false;
        QTest::newRow("1024") << 1024 << false;
    }
    void channelCountsAreBounded()
    {
        QFETCH(int, channels);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.wav"));
        QVERIFY(TestFiles::write(path, wavWithChannels(channels, 9000)));
        std::string error;
        const std::unique_ptr<AudioSource> source = AudioSource::open(path.toStdString(), error);
        QCOMPARE(bool(source), readable);
        if (!readable) {
            // The message must name the count from the header, such as "65 channels".
            QVERIFY2(QString::fromStdString(error).contains(QString::number(channels) +
                                                            QStringLiteral(" channels")),
                     error.c_str());
            // There is no source to read from in this case, so the test has to end before the
            // dereference below.
            return;
        }
        std::vector<float> mono(100000);
        // The buffer is larger than the file, so one read must return all of it. The count is in
        // mono samples: 64 channels still give 9000.
        QCOMPARE(source->read(mono.data(), mono.size()), std::size_t(9000));
        QVERIFY(!source->failed());
    }

    // One NaN in a float file would make every feature of the file NaN.
    void samplesThatAreNotNumbersReadAsSilence()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.wav"));
        std::vector<float> s = AudioFixtures::sine(440, 44100, 2.0);
        // One NaN and one infinity, because both count as "not numbers" and the note below expects
        // exactly 2.
        s[1000] = std::numeric_limits<float>::quiet_NaN();
        s[2000] = std::numeric_limits<float>::infinity();
        QVERIFY(writeFloatWav(path, s));
        FileAnalyzer analyzer(512, true, 1);
        FileFeatures out;
        std::string error;
        QVERIFY2(analyzer.analyze(path.toStdString(), out, error), error.c_str());
        QCOMPARE(out.note, std::string("2 samples were not numbers and were read as silence"));
        for (double v : out.vectors.at(0))
            QVERIFY(std::isfinite(v));
    }

    // Parts joined from files of other rates are read on at the rate the
    // file starts with, not counted as if they had it.
    void anMp3WhoseRateChangesKeepsItsFirstRate_data()
    {
        QTest::addColumn<int>("firstRate");
        QTest::addColumn<int>("laterRate");
        // One row steps up in rate and one steps down.
        QTest::newRow("8 kHz, then 44.1 kHz") << 8000 << 44100;
        QTest::newRow("48 kHz, then 22.05 kHz") << 48000 << 22050;
    }
    void anMp3WhoseRateChangesKeepsItsFirstRate()
    {
        QFETCH(int, firstRate);
        QFETCH(int, laterRate);
        QTemporaryDir dir;
        QByteArray joined;
        // Both passes reuse the same two file names, so each MP3 is read into joined before the
        // next pass overwrites it. The order of the list puts firstRate at the head of the file.
        for (const int rate : {firstRate, laterRate}) {
            const QString wav = dir.filePath(QStringLiteral("part.wav"));
            const QString mp3 = dir.filePath(QStringLiteral("part.mp3"));
            QVERIFY(AudioFixtures::writeWav(wav, AudioFixtures::sine(440, rate, 2.0), rate, 1));
            QVERIFY(AudioFixtures::encodeMp3(wav, mp3, {QStringLiteral("-t")}));
            joined += TestFiles::read(mp3);
        }
        const QString path = dir.filePath(QStringLiteral("joined.mp3"));
        QVERIFY(TestFiles::write(path, joined));
        std::string error;
        const std::unique_ptr<AudioSource> source = AudioSource::open(path.toStdString(), error);
        QVERIFY2(source, error.c_str());
        QCOMPARE(source->rate(), double(firstRate));
        std::vector<float> mono(65536);
        long total = 0;
        // A read of 0 means the end or a failure alike, hence the check of failed() after the
        // loop.
        while (const std::size_t n = source->read(mono.data(), mono.size()))
            total += long(n);
        QVERIFY2(!source->failed(), source->errorText().c_str());
        // Counting the later part without resampling would show here: 16000 + 88200 samples at
        // 8000 Hz make 13.0 s, and 96000 + 44100 at 48000 Hz make 2.9 s, both far from 4. The
        // tolerance leaves room for the encoder's padding.
        const double seconds = double(total) / source->rate();
        QVERIFY2(std::abs(seconds - 4.0) < 0.2, qPrintable(QString::number(seconds)));
    }

    // The file has three channels, and their mix must give back the sine that writeWav was handed.
    void multichannelFilesAreMixedToTheirMean()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stereo.wav"));
        // 10000 frames: more than one read chunk, less than a block.
        QVERIFY(AudioFixtures::writeWav(path, AudioFixtures::sine(440, 44100, 10000 / 44100.0), 44100, 3));
        std::string error;
        const std::unique_ptr<AudioSource> source = AudioSource::open(path.toStdString(), error);
        QVERIFY(source);
        // The length counts frames, so three channels do not make it 30000.
        QCOMPARE(source->exactSamples(), 10000L);
        std::vector<float> mono(65536);
        QCOMPARE(source->read(mono.data(), mono.size()), std::size_t(10000));
        const std::vector<float> expected = AudioFixtures::sine(440, 44100, 10000 / 44100.0);
        // Steps of 997 compare 11 samples, from 0 to 9970, at differing points of the tone's
        // period.
        for (std::size_t i = 0; i < 10000; i += 997)
            QVERIFY(std::abs(mono[i] - expected[i]) < 1e-3f);
    }
};

// No window system is needed to run this. The .moc include below has to stay because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFileAnalyzer)
#include "tst_fileanalyzer.moc"
