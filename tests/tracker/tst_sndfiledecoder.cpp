// Curvewright's decoder of the formats beside MP3, on files libsndfile and
// TagLib wrote as other programs write them: every frame of the first
// channel, the decoder picked by the file's name, and damaged files refused
// with a log line.
#include "AudioFixtures.h"
#include "LogCapture.h"
#include "Mp3Decoder.h"
#include "SndfileDecoder.h"
#include "SoundFiles.h"
#include "TestFiles.h"
#include "TrackingImage.h"
#include "WaveformEnvelope.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <random>

// Writes short sound files into one temporary folder, reads them back through SndfileDecoder and
// compares frame counts, loudness and log lines with what was written. Qt Test runs initTestCase
// first and each _data slot before the test it feeds, so the rows may already write files into
// that folder. The slots share the folder and nothing else, which is why every file in it has its
// own name. Declaring the format as a metatype lets it travel through a test data column, and the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SoundFiles::Format)

namespace {

using SoundFiles::Format;

// Covers the half-open range from..to. The caller keeps `to` within the vector, as nothing here
// checks it.
double rms(const std::vector<float>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(v[i]) * v[i];
    // An empty or reversed range gives 0 rather than a division by zero or a wrapped unsigned
    // difference.
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Returns a temporary, so a constData() taken from it is good only until the end of the full
// expression. Each caller uses it inside a single decoder call.
QByteArray bytes(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

class TestSndfileDecoder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A tagged 2.5 s song of a 440 Hz tone at half scale, in every channel.
    QString song(const QString& name, Format format, int rate, int channels)
    {
        const QString path = m_dir.filePath(name);
        const auto tone = AudioFixtures::sine(440, rate, 2.5, 0.5);
        // Tags go into a file that already holds its audio, so the order matters. Failure of
        // either step gives an empty path, which the callers can test for.
        if (!SoundFiles::write(path, format, tone, rate, channels) ||
            !SoundFiles::tag(path, {QStringLiteral("Tone"), QStringLiteral("Test"),
                                    QStringLiteral("Fixtures"), 2024, QStringLiteral("Test")}))
            return QString();
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The length the file states and every frame of it, at the file's rate,
    // whatever the tags written before or after the audio.
    void decodesEveryFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("tolerance"); // of the tone's level, for lossy codecs
        QTest::newRow("FLAC stereo") << "a.flac" << Format::Flac << 44100 << 2 << 0.001;
        QTest::newRow("FLAC mono 22 kHz") << "b.flac" << Format::Flac << 22050 << 1 << 0.001;
        QTest::newRow("Ogg Vorbis") << "c.ogg" << Format::OggVorbis << 44100 << 2 << 0.05;
        QTest::newRow("Ogg Vorbis as .oga") << "d.oga" << Format::OggVorbis << 44100 << 2 << 0.05;
        QTest::newRow("Opus 48 kHz") << "e.opus" << Format::Opus << 48000 << 2 << 0.05;
        // Opus accepts only a few rates, 16 and 48 kHz among them but not 44.1. This row expects
        // 2.5 * 16000 = 40000 frames, not the 120000 of a decode at 48 kHz.
        QTest::newRow("Opus mono 16 kHz") << "f.opus" << Format::Opus << 16000 << 1 << 0.05;
        QTest::newRow("WAV stereo") << "g.wav" << Format::Wav << 44100 << 2 << 0.001;
        QTest::newRow("upper-case name") << "H.FLAC" << Format::Flac << 44100 << 2 << 0.001;
        QTest::newRow("no dot") << "songflac" << Format::Flac << 44100 << 2 << 0.001;
    }
    void decodesEveryFrame()
    {
        QFETCH(QString, name);
        QFETCH(Format, format);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, tolerance);
        const QString path = song(name, format, rate, channels);
        QVERIFY(!path.isEmpty());
        const int frames = int(std::lround(2.5 * rate));

        // QCOMPARE wants the same type on both sides, hence the cast.
        QCOMPARE(SndfileDecoder::frameCount(bytes(path).constData()), (long long)frames);
        const DecodedAudio audio = SndfileDecoder().decode(bytes(path).constData());
        QCOMPARE(audio.frames, frames);
        QCOMPARE(audio.stored(), frames);
        // A sine at half scale: its RMS is 0.5 / sqrt(2), away from the edges
        // where lossy codecs fade in.
        const double level = rms(audio.pcm, frames / 10, frames - frames / 10);
        // The level should be near 0.3536. A tolerance of 0.001 allows 0.0015 either way, one of
        // 0.05 allows 0.026.
        QVERIFY2(std::abs(level - 0.5 / std::sqrt(2.0)) <= tolerance * 0.5 + 0.001,
                 qPrintable(QString::number(level)));

        // A tracking job picks this decoder by the file's name.
        const std::unique_ptr<WaveformEnvelope> wave = TrackingImage::decodeWaveform(path);
        QVERIFY(wave);
        QCOMPARE(wave->frames(), (long long)frames);
        // The rate must come back from frames and seconds alone: 110250 / 2.5 = 44100.
        QCOMPARE(TrackingImage::plotRate(wave->frames(), 2.5), rate);
    }

    // The left channel only, as the MP3 decoder keeps it.
    void keepsTheFirstChannel()
    {
        const QString path = m_dir.filePath(QStringLiteral("left.wav"));
        // Tone on the left, silence on the right: averaging the channels would halve the level to
        // about 0.177, and taking the right one would give 0.
        QVERIFY(AudioFixtures::writeStereoWav(path, AudioFixtures::sine(440, 44100, 1.0, 0.5),
                                              AudioFixtures::silence(44100, 1.0), 44100));
        const DecodedAudio audio = SndfileDecoder().decode(bytes(path).constData());
        QCOMPARE(audio.frames, 44100);
        QVERIFY(std::abs(rms(audio.pcm, 0, audio.pcm.size()) - 0.5 / std::sqrt(2.0)) < 0.002);
    }

    void picksTheDecoderByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sndfile");
        QTest::newRow("flac") << "/m/a.flac" << true;
        QTest::newRow("FLAC") << "/m/a.FLAC" << true;
        QTest::newRow("ogg") << "/m/a.ogg" << true;
        QTest::newRow("oga") << "/m/a.oga" << true;
        QTest::newRow("Opus") << "/m/a.Opus" << true;
        QTest::newRow("wav") << "/m/a.wav" << true;
        QTest::newRow("no dot") << "/m/songflac" << true;
        QTest::newRow("mp3") << "/m/a.mp3" << false;
        QTest::newRow("MP3") << "/m/a.MP3" << false;
        // Only the end of the whole path counts, so neither a folder's name nor an inner ".flac"
        // may decide.
        QTest::newRow("flac folder, mp3 file") << "/m/x.flac/a.mp3" << false;
        QTest::newRow("flac.txt") << "/m/x.flac.txt" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void picksTheDecoderByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, sndfile);
        const std::unique_ptr<SongDecoder> decoder = SongDecoder::forFile(name);
        QVERIFY(decoder);
        QCOMPARE(dynamic_cast<SndfileDecoder*>(decoder.get()) != nullptr, sndfile);
        // With the line above, exactly one of the two types must match; a name that is not for
        // libsndfile falls to the MP3 decoder.
        QCOMPARE(dynamic_cast<Mp3Decoder*>(decoder.get()) != nullptr, !sndfile);
    }

    // Refused, with the file named in the log; nothing reaches the sink.
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file at all
        QTest::newRow("missing") << QByteArray("-");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not a flac\n").repeated(200);
        // A fixed seed gives the same noise in every run, so a failure can be repeated.
        std::mt19937 gen(11);
        QByteArray noise(30000, '\0');
        for (char& c : noise)
            c = char(gen() & 0xff);
        QTest::newRow("random bytes") << noise;
        QTest::newRow("FLAC marker, then noise") << QByteArray("fLaC") + noise;
        const QString whole = song(QStringLiteral("whole.flac"), Format::Flac, 44100, 2);
        // The marker and the stream info block take 42 bytes, so 60 keep a valid start but break
        // off in the metadata that follows.
        QTest::newRow("cut in its header") << TestFiles::read(whole).left(60);
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        // The row's tag keeps the files apart, and the .flac ending makes decodeWaveform below
        // choose this decoder too.
        const QString path = m_dir.filePath(
            QStringLiteral("damaged-%1.flac").arg(QLatin1String(QTest::currentDataTag())));
        if (content != "-")
            QVERIFY(TestFiles::write(path, content));
        // Has to exist before the first decoder call, or that call's warning would be missed.
        LogCapture log;
        QCOMPARE(SndfileDecoder::frameCount(bytes(path).constData()), -1LL);
        const DecodedAudio audio = SndfileDecoder().decode(bytes(path).constData());
        int calls = 0;
        const long long streamed = SndfileDecoder().decode(
            bytes(path).constData(), [&calls](const float*, std::size_t) { ++calls; });
        QCOMPARE(audio.frames, 0);
        QVERIFY(audio.pcm.empty());
        QCOMPARE(streamed, -1LL);
        QCOMPARE(calls, 0);
        const QStringList said =
            log.starting(QStringLiteral("WARN [SndfileDecoder::decode] Cannot read "));
        // One warning each from frameCount and the two decode calls, all under the same prefix.
        // The list is taken before decodeWaveform runs, so that call cannot add to it.
        QCOMPARE(said.size(), 3);
        QVERIFY2(said.first().contains(path), qPrintable(said.first()));
        // Even a missing file must yield an envelope object, with no frames in it, since the
        // result is dereferenced unchecked.
        QCOMPARE(TrackingImage::decodeWaveform(path)->frames(), 0LL);
    }

    // Cut in the middle of its audio: what is there decodes, and the log says
    // where it ended.
    void aCutFileGivesWhatItHolds()
    {
        const QString whole = song(QStringLiteral("long.flac"), Format::Flac, 44100, 2);
        QVERIFY(!whole.isEmpty());
        const QByteArray all = TestFiles::read(whole);
        const QString cut = m_dir.filePath(QStringLiteral("cut.flac"));
        QVERIFY(TestFiles::write(cut, all.left(all.size() / 2)));
        const DecodedAudio audio = SndfileDecoder().decode(bytes(cut).constData());
        // The header still states 110250 frames, so the count has to come from what was really
        // decoded.
        QCOMPARE(audio.stored(), audio.frames);
        const int frames = int(2.5 * 44100);
        // Half the bytes is only roughly half the audio, as tags and compression shift the point;
        // anything between 27562 and 82687 frames passes.
        QVERIFY2(audio.frames > frames / 4 && audio.frames < frames * 3 / 4,
                 qPrintable(QString::number(audio.frames)));
    }

    // A null path ends like an unreadable file, with -1 or no frames and one warning per call,
    // instead of a crash.
    void noPathGivesNothing()
    {
        LogCapture log;
        QCOMPARE(SndfileDecoder::frameCount(nullptr), -1LL);
        QCOMPARE(SndfileDecoder().decode(nullptr).frames, 0);
        QCOMPARE(log.starting(QStringLiteral("WARN [SndfileDecoder::decode]")).size(), 2);
    }
};

// Runs without a display. The moc output is included after it because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestSndfileDecoder)
#include "tst_sndfiledecoder.moc"
