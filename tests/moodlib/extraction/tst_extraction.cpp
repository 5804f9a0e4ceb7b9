/*
 * Runs MoodExtractor on generated sound files and checks the records, the feature names and the
 * files it leaves under resources/mer_data. The fixtures made in initTestCase are shared by the
 * tests, which extract them as whole songs or window by window and compare with known tones, with
 * the same music in another format, or with another grouping. The extractor keeps its feature
 * names, debug setting and last errors between calls, so the order of calls inside a test matters.
 */
#include "AudioFixtures.h"
#include "CapturedFd.h"
#include "MoodExtractor.h"
#include "SoundFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numeric>

#include <unistd.h>

using Sentio::MoodExtractor;
using Sentio::song_data;
using namespace AudioFixtures;

namespace {

// Layout of a whole-song vector: the Mean_ value of feature i is at i and its Std_ value at 65 +
// i, which fills 0 to 129; Mode, KeyClarity and Tempo follow at 130 to 132, making 133.
constexpr int kWholeSize = 133;
constexpr int kWindowedSize = 68;
constexpr int kCentroid = 1;
// First of 13 consecutive coefficients, indexes 4 to 16, which the test of three rates compares as
// a group.
constexpr int kMfcc0 = 4;

std::string str(const QString& s)
{
    return s.toStdString();
}

// A return code other than 1 is only logged, so a caller has to check the number of records before
// indexing into them. Repeated and unreadable files also make the result shorter than the list.
std::vector<song_data> extract(const std::vector<std::string>& files, bool wholeSong,
                               int windowsPerSegment = 1)
{
    std::vector<song_data> songs;
    const int rc = MoodExtractor::ExtractFeatures(files, songs, wholeSong, windowsPerSegment);
    if (rc != 1)
        qWarning("ExtractFeatures returned %d", rc);
    return songs;
}

} // namespace

// Lets the enum be a test data column. It has to stand outside any namespace and before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(SoundFiles::Format)

class TestExtraction : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tone, m_music, m_mp3;

    QString fixture(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The extractor writes to resources/mer_data relative to the working directory, so this
        // keeps its output in the temporary folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        MoodExtractor::setDebug(false);
        m_tone = fixture("tone 1 kHz.wav");
        // Three seconds at 44100 Hz are 132300 samples, the length that later tests expect.
        QVERIFY(writeWav(m_tone, sine(1000, 44100, 3.0), 44100));
        m_music = fixture("music.wav");
        QVERIFY(writeWav(m_music, harmonicTone(220, 12, 44100, 4.0), 44100, 2));
        m_mp3 = fixture("tone.mp3");
        // Encoded from the tone, so that WAV must have been written first.
        QVERIFY(encodeMp3(m_tone, m_mp3));
    }

    void wholeSongRecordHasItsFields()
    {
        const auto songs = extract({str(m_tone)}, true);
        QCOMPARE(int(songs.size()), 1);
        const song_data& r = songs.front();
        QCOMPARE(r.song, std::string("tone 1 kHz.wav")); // the file name without its folders
        QCOMPARE(r.windowed, 0);
        QCOMPARE(r.samples, 132300L);
        QCOMPARE(r.rate, 44100.0);
        // The division is between whole numbers: 132300 / 512 gives 258 and drops the 204 samples
        // left over.
        QCOMPARE(r.slice, double(132300 / 512));
        QCOMPARE(r.nFeatures, kWholeSize);
        QVERIFY(r.annotations.empty());
        QCOMPARE(int(r.vectors.size()), 1);
        QCOMPARE(int(r.vectors[0].size()), kWholeSize);
        QVERIFY(std::abs(r.vectors[0][kCentroid] - 1000.0) < 10.0);
        const double tempo = r.vectors[0].back();
        QVERIFY(tempo >= 50.0 && tempo <= 160.0);

        const auto names = MoodExtractor::FeatureNames();
        QCOMPARE(int(names.size()), r.nFeatures);
        QCOMPARE(names.back(), std::string("Tempo"));
        QCOMPARE(names[kCentroid], std::string("Mean_Centroid"));
        QCOMPARE(names[65 + kCentroid], std::string("Std_Centroid"));
        QCOMPARE(names[130], std::string("Mode"));
        QCOMPARE(names[131], std::string("KeyClarity"));
    }

    // A name copied from another system may hold backslashes; the last one counts too.
    void songNamesDropFoldersOfEitherSeparator()
    {
        // Here a backslash is an ordinary character in a file name, so this is a single file in
        // m_dir and no folders are needed.
        const QString odd = fixture("old\\folder\\tone.wav");
        QVERIFY(QFile::copy(m_tone, odd));
        const auto songs = extract({str(odd)}, true);
        QCOMPARE(int(songs.size()), 1);
        QCOMPARE(songs[0].song, std::string("tone.wav"));
    }

    void mp3IsDecodedLikeItsWav()
    {
        // Records come in the order of the list, so songs[0] is the MP3 and songs[1] its WAV.
        const auto songs = extract({str(m_mp3), str(m_tone)}, true);
        QCOMPARE(int(songs.size()), 2);
        const song_data& mp3 = songs[0];
        QCOMPARE(mp3.rate, 44100.0);
        // lame's gapless trimming keeps the length to within a frame.
        QVERIFY2(std::abs(mp3.samples - 132300L) <= 1152, qPrintable(QString::number(mp3.samples)));
        QVERIFY(std::abs(mp3.vectors[0][kCentroid] - songs[1].vectors[0][kCentroid]) < 10.0);
        QVERIFY(std::abs(mp3.vectors[0][kMfcc0] - songs[1].vectors[0][kMfcc0]) < 0.5);
    }

    // Lossless: the FLAC of a WAV's very samples gives its features, whole
    // song and window by window, to within float rounding.
    void flacGivesTheFeaturesOfItsWav()
    {
        const QString flac = fixture("music.flac");
        QVERIFY(SoundFiles::copyAs(m_music, flac, SoundFiles::Format::Flac));
        for (const bool whole : {true, false}) {
            const auto songs = extract({str(flac), str(m_music)}, whole);
            QCOMPARE(int(songs.size()), 2);
            const song_data& a = songs[0];
            const song_data& b = songs[1];
            QCOMPARE(a.samples, b.samples);
            QCOMPARE(a.rate, b.rate);
            QCOMPARE(a.vectors.size(), b.vectors.size());
            QVERIFY(!a.vectors.empty());
            for (std::size_t v = 0; v < a.vectors.size(); ++v) {
                QCOMPARE(a.vectors[v].size(), b.vectors[v].size());
                for (std::size_t f = 0; f < a.vectors[v].size(); ++f) {
                    const double x = a.vectors[v][f], y = b.vectors[v][f];
                    // The slack is relative for large values and absolute for small ones: a
                    // centroid near 1000 may differ by 0.001, a value below 1 by 0.000001.
                    QVERIFY2(std::abs(x - y) <= 1e-6 * std::max(1.0, std::abs(y)),
                             qPrintable(QStringLiteral("%1 vector %2 feature %3: %4 vs %5")
                                            .arg(whole ? "whole" : "windowed")
                                            .arg(v)
                                            .arg(f)
                                            .arg(x, 0, 'g', 10)
                                            .arg(y, 0, 'g', 10)));
                }
            }
        }
    }

    // Every format beside MP3 reaches the library through libsndfile, with
    // its own length and rate; the lossy ones keep the music's spectrum.
    void otherFormatsAreDecodedLikeTheirWav_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SoundFiles::Format>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("centroidSlack"); // Hz
        using F = SoundFiles::Format;
        // The lossless rows get 1 Hz of slack in the centroid, the lossy ones 60 Hz.
        QTest::newRow("FLAC") << "m.flac" << F::Flac << 44100 << 1.0;
        QTest::newRow("Ogg Vorbis") << "m.ogg" << F::OggVorbis << 44100 << 60.0;
        QTest::newRow("Ogg Vorbis as .oga") << "m.oga" << F::OggVorbis << 44100 << 60.0;
        // Opus has no 44100 Hz rate, so this row writes and expects 48000 Hz.
        QTest::newRow("Opus") << "m.opus" << F::Opus << 48000 << 60.0;
        // The extension must be recognized whatever its case.
        QTest::newRow("upper-case FLAC") << "M.FLAC" << F::Flac << 44100 << 1.0;
    }
    void otherFormatsAreDecodedLikeTheirWav()
    {
        QFETCH(QString, name);
        QFETCH(SoundFiles::Format, format);
        QFETCH(int, rate);
        QFETCH(double, centroidSlack);
        // Generated at the row's own rate, so four seconds are 176400 samples at 44100 Hz and
        // 192000 at 48000 Hz, and no resampling blurs the comparison.
        const std::vector<float> chord = harmonicTone(220, 12, rate, 4.0);
        const QString wav = m_dir.filePath(QStringLiteral("ref-%1.wav").arg(rate));
        const QString path = m_dir.filePath(name);
        QVERIFY(SoundFiles::write(wav, SoundFiles::Format::Wav, chord, rate));
        QVERIFY(SoundFiles::write(path, format, chord, rate));
        const auto songs = extract({str(path), str(wav)}, true);
        // Read straight after the extraction it belongs to; it shows that neither file was
        // skipped.
        QVERIFY(MoodExtractor::LastErrors().empty());
        QCOMPARE(int(songs.size()), 2);
        QCOMPARE(songs[0].rate, double(rate));
        QCOMPARE(songs[0].samples, long(4 * rate));
        const double centroid = songs[0].vectors[0][kCentroid];
        QVERIFY2(std::abs(centroid - songs[1].vectors[0][kCentroid]) <= centroidSlack,
                 qPrintable(QString::number(centroid)));
    }

    void repeatedPathGivesOneRecordAndAnArffRow()
    {
        const auto once = extract({str(m_tone)}, true);
        // Counted before the next extraction, which writes the same file anew: the final count is
        // 3, not 1 + 3.
        const int rowsOnce =
            TestFiles::read(QStringLiteral("resources/mer_data/featmatrix.arff")).count(",666\n");
        // The repeated tone is left out of the records but not of the files: two records, yet
        // three rows in featmatrix.arff and three lines in affectune.mf, in list order.
        const auto twice = extract({str(m_tone), str(m_music), str(m_tone)}, true);
        QCOMPARE(int(twice.size()), 2);
        QCOMPARE(twice[0].vectors, once[0].vectors);
        QCOMPARE(twice[1].song, std::string("music.wav"));
        const QByteArray arff =
            TestFiles::read(QStringLiteral("resources/mer_data/featmatrix.arff"));
        QCOMPARE(rowsOnce, 1);
        QCOMPARE(arff.count(",666\n"), 3);
        QVERIFY(arff.startsWith("@relation featmatrix.arff\n"));
        QCOMPARE(arff.count("@attribute "),
                 kWholeSize - 1 + 1); // features without tempo, and the class
        QCOMPARE(TestFiles::read(QStringLiteral("resources/mer_data/affectune.mf")),
                 (m_tone + "\t666\n" + m_music + "\t666\n" + m_tone + "\t666\n").toUtf8());
    }

    void windowSizesOutsideTheRangeGiveNoRecords()
    {
        // An unusable window size is not reported as a failure: the call still returns 1 and the
        // missing record is the only sign.
        for (int size : {-5, 0, 63, (1 << 20) + 1, 1 << 30}) {
            std::vector<song_data> songs;
            QCOMPARE(MoodExtractor::ExtractFeatures({str(m_tone)}, songs, false, 1, size), 1);
            QVERIFY2(songs.empty(), qPrintable(QString::number(size)));
        }
        std::vector<song_data> songs;
        QCOMPARE(MoodExtractor::ExtractFeatures({str(m_tone)}, songs, true, 1, 1024), 1);
        // Shows that the size passed in is really used: 132300 / 1024 gives 129, where 512 gives
        // 258.
        QCOMPARE(songs.at(0).slice, double(132300 / 1024));
    }

    void emptyListGivesNoRecordsButTheNames()
    {
        std::vector<song_data> songs;
        // The names depend on the kind of extraction, not on any file: asking for windows sets the
        // 68 windowed names even with an empty list.
        QCOMPARE(MoodExtractor::ExtractFeatures({}, songs, false, 1), 1);
        QVERIFY(songs.empty());
        const auto names = MoodExtractor::FeatureNames();
        QCOMPARE(int(names.size()), kWindowedSize);
        QCOMPARE(names.back(), std::string("Tempo"));
        QCOMPARE(names.front(), std::string("ZeroCrossings"));
    }

    void windowsAreGroupedIntoSegments()
    {
        // 7 whole windows of 16384 samples, each at another level.
        std::vector<float> signal;
        // The level rises from 0.2 to 0.8 so that the windows differ and a segment averaged over
        // the wrong ones can be told apart.
        for (int w = 0; w < 7; ++w)
            signal =
                concat(signal, scaled(harmonicTone(330, 6, 44100, 16384 / 44100.0), 0.2 + 0.1 * w));
        // If the pieces were not exactly 16384 samples long, the level changes would drift away
        // from the window borders.
        QCOMPARE(int(signal.size()), 7 * 16384);
        const QString path = fixture("seven.wav");
        QVERIFY(writeWav(path, signal, 44100));

        const auto single = extract({str(path)}, false, 1);
        const auto grouped = extract({str(path)}, false, 3);
        QCOMPARE(int(single.size()), 1);
        QCOMPARE(int(single[0].vectors.size()), 7);
        // Seven windows in groups of three give segments of 3, 3 and 1; the incomplete last group
        // is kept.
        QCOMPARE(int(grouped[0].vectors.size()), 3);
        QCOMPARE(grouped[0].nFeatures, kWindowedSize);
        QCOMPARE(grouped[0].windowed, 1);
        // For windowed records slice is the segment length in samples, here 49152, unlike the
        // whole-song record, where it is a number of windows.
        QCOMPARE(grouped[0].slice, 3.0 * 16384);
        QCOMPARE(single[0].slice, 16384.0);
        // Tempo is found once for the song and repeated at the end of every vector, so it is
        // compared directly and not as a mean over windows.
        const double tempo = single[0].vectors[0].back();
        const std::vector<std::vector<int>> members = {{0, 1, 2}, {3, 4, 5}, {6}};
        for (int s = 0; s < 3; ++s) {
            const auto& v = grouped[0].vectors[s];
            QCOMPARE(int(v.size()), kWindowedSize);
            QCOMPARE(v.back(), tempo);
            for (int j : {kCentroid, kMfcc0}) {
                double mean = 0.0;
                // The mean divides by the windows really present, so the last segment equals
                // window 6 itself and not a third of it.
                for (int w : members[s])
                    mean += single[0].vectors[w][j] / members[s].size();
                QVERIFY2(std::abs(v[j] - mean) < 1e-9 * std::max(1.0, std::abs(mean)),
                         qPrintable(QStringLiteral("segment %1 value %2").arg(s).arg(j)));
            }
        }
        for (const auto& v : single[0].vectors)
            QCOMPARE(v.back(), tempo);
    }

    void partialLastWindowEndsAWindowedRecord()
    {
        const QString path = fixture("two and a bit.wav");
        QVERIFY(writeWav(path, sine(500, 44100, (2 * 16384 + 100) / 44100.0), 44100));
        const auto songs = extract({str(path)}, false, 1);
        // The signal has 32868 samples: two full windows of 16384 and 100 more, which still get a
        // vector of their own.
        QCOMPARE(int(songs.at(0).vectors.size()), 3);
        const auto whole = extract({str(path)}, true);
        // The same tail does not count for a whole song: 32868 / 512 is cut to 64, just what the
        // two full windows give.
        QCOMPARE(whole.at(0).slice, 2.0 * 16384 / 512 + 0.0);
    }

    void sameMusicAtThreeRatesGivesNearlyTheSameRecord()
    {
        std::vector<song_data> songs;
        for (int rate : {32000, 44100, 48000}) {
            const QString path =
                fixture("rate.wav").replace(QLatin1String("rate"), QString::number(rate));
            QVERIFY(writeWav(path, harmonicTone(196, 20, rate, 3.0), rate));
            const auto one = extract({str(path)}, true);
            QCOMPARE(int(one.size()), 1);
            QCOMPARE(one[0].rate, double(rate));
            songs.push_back(one[0]);
        }
        // The 44100 Hz record is the reference; indexes 0 and 2 are the 32000 and 48000 Hz ones.
        const auto& ref = songs[1].vectors[0];
        for (int i : {0, 2}) {
            const auto& v = songs[i].vectors[0];
            QVERIFY(std::abs(v[kCentroid] / ref[kCentroid] - 1.0) < 0.03);
            double diff = 0.0, norm = 0.0;
            for (int c = 0; c < 13; ++c) {
                // The differences are pooled over all 13 coefficients before dividing, so a
                // coefficient close to zero cannot blow up the relative error.
                diff += std::pow(v[kMfcc0 + c] - ref[kMfcc0 + c], 2);
                norm += std::pow(ref[kMfcc0 + c], 2);
            }
            QVERIFY2(std::sqrt(diff / norm) < 0.05,
                     qPrintable(QString::number(std::sqrt(diff / norm))));
        }
    }

    void unreadableFilesGiveNoRecordAndADebugLine()
    {
        const QString missing = fixture("missing.mp3");
        const QString empty = fixture("empty.mp3");
        const QString text = fixture("notes.mp3");
        const QString unknown = fixture("data.xyz");
        // Opening for writing is enough to create the file, with no bytes in it.
        QFile(empty).open(QIODevice::WriteOnly);
        {
            // The inner scopes close each file, and so flush it, before the extractor reads it.
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200; ++i)
                f.write("These are notes, not music. 0123456789\n");
        }
        {
            QFile f(unknown);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(50000, '\x5a'));
        }
        const QStringList bad = {missing, empty, text, unknown};
        std::vector<std::string> files;
        for (const QString& b : bad)
            files.push_back(str(b));
        files.push_back(str(m_tone)); // still processed after all of them

        MoodExtractor::setDebug(true);
        // Debug lines go to standard output, so the capture must begin before the extraction. Its
        // text is taken before the first check, as QtTest reports there too.
        CapturedFd out(STDOUT_FILENO);
        const auto songs = extract(files, true);
        const QByteArray printed = out.take();
        MoodExtractor::setDebug(false);

        QCOMPARE(int(songs.size()), 1);
        QCOMPARE(songs[0].samples, 132300L);
        for (const QString& b : bad)
            QVERIFY2(printed.contains("[DEBUG] MoodExtractor::ExtractFeatures(): skipping " +
                                      b.toUtf8() + ": "),
                     qPrintable(b));
        QVERIFY(
            printed.contains("[DEBUG] MoodExtractor::ExtractFeatures(): finished extraction.\n"));
    }

    void normalizationWritesTheTableOfTheRecordKind()
    {
        const QString norm = QStringLiteral("resources/mer_data/norm.dat");
        const QString tracking = QStringLiteral("resources/mer_data/norm_tracking.dat");
        // Removing both tables first gives the later checks meaning: whichever file exists then
        // was written by this test.
        QFile::remove(norm);
        QFile::remove(tracking);
        const auto songs = extract({str(m_tone), str(m_music)}, true);
        const auto before = songs;
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, true), 1);
        QCOMPARE(songs[0].vectors, before[0].vectors); // the caller's records stay raw
        const QList<QByteArray> lines = TestFiles::read(norm).split('\n');
        // Every line ends in a line feed, so split gives one empty piece after the 133 entries,
        // 134 in all.
        QCOMPARE(lines.size(), kWholeSize + 1);
        QVERIFY(lines.at(kWholeSize - 1).startsWith("Tempo\t"));
        QCOMPARE(lines.at(kCentroid).split('\t').size(), 3);
        QVERIFY(!QFile::exists(tracking));

        const QByteArray wholeTable = TestFiles::read(norm);
        // Windowed records have a table of their own. Writing it must leave norm.dat byte for byte
        // as it was, since the two kinds differ in the number of features.
        const auto windows = extract({str(m_tone)}, false);
        QCOMPARE(MoodExtractor::NormalizeFeatures(windows, true), 1);
        QCOMPARE(TestFiles::read(tracking).count('\n'), kWindowedSize);
        QCOMPARE(TestFiles::read(norm), wholeTable);

        // Reading back: the names come from the file.
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, false), 1);
        QCOMPARE(int(MoodExtractor::FeatureNames().size()), kWholeSize);
    }

    void normalizationReportsMissingAndUnwritableTables()
    {
        const QString norm = QStringLiteral("resources/mer_data/norm.dat");
        const auto songs = extract({str(m_tone)}, true);
        QFile::remove(norm);
        // Run while the table is missing, so returning 1 shows that an empty list never gets as
        // far as opening it.
        QCOMPARE(MoodExtractor::NormalizeFeatures({}, false), 1); // nothing to read for no songs
        CapturedFd out(STDOUT_FILENO);
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, false), -1);
        QVERIFY(out.take().contains("error opening file\n"));

        // A folder cannot be opened as a file even by root, whom file permissions would not stop.
        QVERIFY(QDir().mkpath(norm)); // a folder where the table should go
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, true), -1);
        // Frees the path again, so a later write of the table can succeed.
        QVERIFY(QDir().rmdir(norm));
    }

    void debugLinesTellTheProgress()
    {
        MoodExtractor::setDebug(true);
        CapturedFd out(STDOUT_FILENO);
        extract({str(m_tone)}, true);
        extract({str(m_tone)}, false);
        const QByteArray printed = out.take();
        MoodExtractor::setDebug(false);
        // The first four lines come from the whole-song run, the last two from the windowed one.
        // The tempo line is given only up to its value, which is not fixed here.
        const QByteArray expected[] = {
            "[DEBUG] MoodExtractor::ExtractFeatures(): extracting features...\n",
            "[DEBUG] MoodExtractor::ExtractFeatures(): number of features to extract: 133\n",
            "[DEBUG] MoodExtractor::extract_tempo_flux(): bpm_estimate = ",
            "[DEBUG] MoodExtractor::ExtractFeatures(): 0 - tone 1 kHz.wav: done...\n",
            "[DEBUG] MoodExtractor::ExtractFeatures(): number of features to extract: 68\n",
            "[DEBUG] MoodExtractor::ExtractFeatures(): processing: 0 - tone 1 kHz.wav\n",
        };
        int from = 0;
        for (const QByteArray& line : expected) {
            // Each search starts after the previous match, so the lines must appear in this order,
            // while other output may stand between them.
            const int at = printed.indexOf(line, from);
            QVERIFY2(at >= 0, line.constData());
            from = at + line.size();
        }
    }
};

// Runs the slots in the order they are declared, after initTestCase, with an application object
// that needs no display.
QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
