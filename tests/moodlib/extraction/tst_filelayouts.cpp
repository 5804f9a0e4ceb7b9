/*
 * Encodes synthetic music to MP3, puts tags, pictures or junk around the frames, and runs the
 * complete extraction on the result, comparing sample counts, feature vectors and the list from
 * LastErrors(). The tests share one temporary directory, in which the source WAV of each rate is
 * kept for reuse while plain.mp3 is overwritten by each encoding. LastErrors() describes the
 * latest extraction, so it has to be read before the next one starts.
 */
#include "AudioFixtures.h"
#include "MoodExtractor.h"
#include "Mp3Tags.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using Sentio::MoodExtractor;
using Sentio::song_data;
using namespace AudioFixtures;

namespace {

// The expected sample counts derive from this, 352800 at 44.1 kHz, but the "after 8.0 s" text in
// the trailing garbage row is written out and must be changed along with it.
constexpr double kSeconds = 8.0;
// lame's encoder delay and padding, which a file without an info frame keeps.
constexpr long kFrameSlack = 3 * 1152;

std::string str(const QString& s)
{
    return s.toStdString();
}

// Music rather than a steady tone: a chord of harmonic tones over soft noise.
std::vector<float> music(int rate)
{
    std::vector<float> s = harmonicTone(196, 8, rate, kSeconds);
    const std::vector<float> third = harmonicTone(247, 6, rate, kSeconds);
    const std::vector<float> hiss = noise(rate, kSeconds, 0.02);
    // The three signals share rate and duration, so one index fits them all.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * s[i] + 0.3f * third[i] + hiss[i];
    return s;
}

// Applied to the encoded frames before the tags are added, so a cut file keeps its tags whole.
enum Cut { Whole, CutInHalf };

} // namespace

// MP3 files laid out as users' libraries hold them: with and without an
// encoder's info frame, tagged before and after the audio, cover art, other
// rates, garbage, cut downloads.
class TestFileLayouts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Returns the MP3's bytes, or an empty array when writing the WAV or encoding fails, which
    // callers must check. The result also stays behind as plain.mp3.
    QByteArray encoded(int rate, const QStringList& options)
    {
        const QString wav = file(QStringLiteral("src-%1.wav").arg(rate));
        // The music depends on nothing but the rate, so a WAV that already exists is used again
        // and the rows at 44.1 kHz share one.
        if (!QFile::exists(wav) && !writeWav(wav, music(rate), rate, 2))
            return {};
        const QString mp3 = file(QStringLiteral("plain.mp3"));
        return encodeMp3(wav, mp3, options) ? TestFiles::read(mp3) : QByteArray();
    }

    // Gives a default record unless the extraction yields exactly one song. The caller's error
    // list is replaced, not added to.
    song_data extractOne(const QString& path, QStringList& errors)
    {
        std::vector<song_data> songs;
        MoodExtractor::ExtractFeatures({str(path)}, songs, true, 1);
        errors.clear();
        for (const std::string& e : MoodExtractor::LastErrors())
            errors << QString::fromStdString(e);
        return songs.size() == 1 ? songs.front() : song_data();
    }

private slots:
    // QtTest runs this before the tests and skips them if a check in it fails.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Anything written to a relative path now lands in the temporary directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        MoodExtractor::setDebug(false);
    }

    void everyDecodableFileGivesItsRecord_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QStringList>("lame");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("note"); // expected in LastErrors(), or empty

        const QStringList cbr = {QStringLiteral("-b"), QStringLiteral("128")};
        // The -t option makes lame leave out its info frame, so the "bare" lists differ from their
        // partners in that alone.
        const QStringList cbrBare = cbr + QStringList{QStringLiteral("-t")};
        const QStringList vbr = {QStringLiteral("-V"), QStringLiteral("4")};
        const QStringList vbrBare = vbr + QStringList{QStringLiteral("-t")};
        const QStringList low = {QStringLiteral("-b"), QStringLiteral("80"), QStringLiteral("-t")};
        const QByteArray picture = Mp3Tags::id3v2("Cover", 300000);
        const QByteArray ape = Mp3Tags::apev2("Title", 60000);
        const QByteArray v1 = Mp3Tags::id3v1("Title");
        // An MP3 frame header starts with eleven set bits, which a run of 0x33 never contains, so
        // the decoder finds no frame to resume at.
        const QByteArray garbage = QByteArray(4000, '\x33');
        const QString none;
        const QString shortNote = QStringLiteral("ends before its stated length");

        QTest::newRow("CBR, info frame") << 44100 << cbr << QByteArray() << QByteArray() << int(Whole) << none;
        QTest::newRow("CBR, no info frame") << 44100 << cbrBare << QByteArray() << QByteArray() << int(Whole) << none;
        QTest::newRow("VBR, info frame") << 44100 << vbr << QByteArray() << QByteArray() << int(Whole) << none;
        QTest::newRow("VBR, no info frame") << 44100 << vbrBare << QByteArray() << QByteArray() << int(Whole) << none;
        QTest::newRow("ID3v1") << 44100 << cbrBare << QByteArray() << v1 << int(Whole) << none;
        QTest::newRow("ID3v2 picture, no info frame") << 44100 << cbrBare << picture << QByteArray() << int(Whole) << none;
        QTest::newRow("ID3v2 picture, info frame") << 44100 << cbr << picture << QByteArray() << int(Whole) << none;
        // Neither a stated length nor a constant bitrate is there to work out the duration from.
        QTest::newRow("ID3v2 picture, VBR without info frame") << 44100 << vbrBare << picture << QByteArray() << int(Whole) << none;
        QTest::newRow("picture and APEv2") << 44100 << cbrBare << picture << ape << int(Whole) << none;
        // ID3v1 is by definition the last 128 bytes of a file, so the APEv2 tag goes before it.
        QTest::newRow("APEv2 and ID3v1") << 44100 << cbr << QByteArray() << ape + v1 << int(Whole) << none;
        QTest::newRow("22.05 kHz 80 kbit/s, picture") << 22050 << low << picture << v1 << int(Whole) << none;
        // The music itself is complete here: the row expects a full record together with a note.
        QTest::newRow("trailing garbage") << 44100 << cbrBare << QByteArray() << garbage << int(Whole)
                                          << QStringLiteral("undecodable data after 8.0 s");
        // A cut download plays as far as it goes, so it is analysed that far.
        QTest::newRow("cut, info frame") << 44100 << cbr << QByteArray() << QByteArray() << int(CutInHalf) << shortNote;
        // Without an info frame nothing states the length: a cut cannot be told.
        QTest::newRow("cut, no info frame") << 44100 << cbrBare << picture << QByteArray() << int(CutInHalf) << none;
    }
    void everyDecodableFileGivesItsRecord()
    {
        QFETCH(int, rate);
        QFETCH(QStringList, lame);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, cut);
        QFETCH(QString, note);

        QByteArray frames = encoded(rate, lame);
        QVERIFY(!frames.isEmpty());
        const QString plain = file(QStringLiteral("plain.mp3"));
        // Both cut rows have a constant bitrate, so half the bytes hold about half the samples.
        // The cut may fall inside a frame, which the slack below absorbs.
        if (cut == CutInHalf)
            frames.truncate(frames.size() / 2);
        const QString laidOut = file(QStringLiteral("laid out.mp3"));
        QVERIFY(TestFiles::write(laidOut, before + frames + after));

        QStringList errors;
        const song_data r = extractOne(laidOut, errors);
        QCOMPARE(r.nFeatures, 133);
        // 8 s at 44100 Hz are 352800 samples, or 176400 when cut; with the slack, 349345 to 356255
        // pass for the whole file.
        const long expected = long(kSeconds * rate) / (cut == CutInHalf ? 2 : 1);
        QVERIFY2(std::abs(r.samples - expected) < kFrameSlack,
                 qPrintable(QStringLiteral("%1 samples, %2 expected").arg(r.samples).arg(expected)));
        if (note.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        } else {
            // Notes on analysed files arrive in the same list as errors, one entry per file,
            // headed by its path.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].startsWith(laidOut + QStringLiteral(": ")) && errors[0].contains(note),
                     qPrintable(errors[0]));
        }

        // Tags around the frames change nothing the analysis sees.
        if (cut == Whole) {
            // Without anything around the frames, the laid-out file and the reference would be the
            // same bytes.
            if (!before.isEmpty() || !after.isEmpty()) {
                QVERIFY(TestFiles::write(plain, frames));
                // This overwrites errors, so the checks on the first extraction have to come
                // before it.
                const song_data reference = extractOne(plain, errors);
                // Exact, unlike the check against the slack above: one sample taken from a tag or
                // from garbage would fail it.
                QCOMPARE(r.samples, reference.samples);
                QCOMPARE(r.vectors, reference.vectors);
            }
        }
    }

    void undecodableFilesAreNamedWithTheirReason()
    {
        const QString empty = file(QStringLiteral("empty.mp3"));
        const QString tagOnly = file(QStringLiteral("tag only.mp3"));
        const QString missing = file(QStringLiteral("missing.mp3"));
        QVERIFY(TestFiles::write(empty, {}));
        QVERIFY(TestFiles::write(tagOnly, Mp3Tags::id3v2("Cover", 20000) + Mp3Tags::id3v1("T")));
        // Called for the plain.mp3 it leaves behind, so this test does not depend on another
        // having run first.
        QVERIFY(encoded(44100, {QStringLiteral("-b"), QStringLiteral("128")}).size() > 0);
        const QString good = file(QStringLiteral("plain.mp3"));

        std::vector<song_data> songs;
        // The good file stands between bad ones, so the test fails if a bad file ends the batch.
        MoodExtractor::ExtractFeatures({str(empty), str(good), str(tagOnly), str(missing)}, songs,
                                       true, 1);
        QCOMPARE(int(songs.size()), 1);
        const std::vector<std::string> errors = MoodExtractor::LastErrors();
        QCOMPARE(int(errors.size()), 3);
        const QString bad[] = {empty, tagOnly, missing};
        // The errors must come in the order of the input paths, with the good file leaving no gap.
        for (int i = 0; i < 3; ++i) {
            const QString e = QString::fromStdString(errors[std::size_t(i)]);
            // The colon and space take two characters, so the reason must have at least three.
            QVERIFY2(e.startsWith(bad[i] + QStringLiteral(": ")) && e.size() > bad[i].size() + 4,
                     qPrintable(e));
        }

        // The next extraction starts a new list.
        MoodExtractor::ExtractFeatures({str(good)}, songs, true, 1);
        QVERIFY(MoodExtractor::LastErrors().empty());
    }
};

QTEST_GUILESS_MAIN(TestFileLayouts)
#include "tst_filelayouts.moc"
