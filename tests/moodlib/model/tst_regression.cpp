/*
 * Runs MoodExtractor from records or audio files through the normalization table to a trained
 * model file and back to predictions. Most tests use small made-up vectors and compute the table
 * first, because training and prediction both need it; the last two generate WAV clips and go
 * through feature extraction as well. The table belongs to the process and its file path is
 * relative, so the current directory is part of the tests' state. A call returns 1 on success and
 * -1 on failure, and predictions are appended to the caller's list.
 */
#include "AudioFixtures.h"
#include "CapturedFd.h"
#include "CommaLocale.h"
#include "MoodExtractor.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <unistd.h>

using Sentio::MoodExtractor;
using Sentio::song_data;
using namespace AudioFixtures;

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// Needs at least one vector, as nFeatures is taken from the first one before the list is moved.
song_data record(std::vector<std::vector<double>> vectors, int windowed = 0)
{
    song_data r;
    r.song = "synthetic";
    r.windowed = windowed;
    r.nFeatures = int(vectors.front().size());
    r.vectors = std::move(vectors);
    return r;
}

// k values, all near `level`, with a little spread so no feature is constant.
std::vector<double> vectorAt(double level, int k, int seed)
{
    std::vector<double> v(k);
    // The second term adds 0 to 0.04 depending on seed and column. vectorAt(1.0, 3, 1) is {1.02,
    // 2.00, 3.03}: 7 % 5 = 2, 10 % 5 = 0 and 13 % 5 = 3. The level therefore decides which group a
    // vector falls in, while equal levels still differ a little.
    for (int i = 0; i < k; ++i)
        v[i] = level * (i + 1) + 0.01 * ((seed * 7 + i * 3) % 5);
    return v;
}

QString modelText(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty string, so the text checks on a model that was not written
    // fail.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A clip of drum hits over a chord: fast, loud and bright, or slow, soft and dark.
std::vector<float> clip(bool energetic, int variant, double rate = 44100)
{
    const double seconds = 6.0;
    // The two kinds stay apart for the variants used here, 0 to 5: 150 to 175 beats a minute
    // against 60 to 80, and base tones of 440 to 590 Hz against 110 to 160 Hz.
    const double bpm = energetic ? 150 + 5 * variant : 60 + 4 * variant;
    const double base = energetic ? 440 + 30 * variant : 110 + 10 * variant;
    std::vector<float> s =
        scaled(harmonicTone(base, energetic ? 12 : 3, rate, seconds), energetic ? 1.5 : 0.3);
    const std::vector<float> hiss = noise(rate, seconds, 1.0, std::uint32_t(variant + 3));
    const double period = 60.0 / bpm * rate;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Seconds since the last beat. At 150 beats a minute the period is 60 / 150 * 44100 =
        // 17640 samples, or 0.4 s. The factor exp(-40 t) is about 0.018 after 0.1 s, so each hit
        // dies away before the next, and the 0.001 term keeps a faint hiss between them.
        const double since = std::fmod(double(i), period) / rate;
        s[i] +=
            float((energetic ? 0.5 : 0.1) * std::exp(-since * 40.0) * hiss[i] + 0.001 * hiss[i]);
    }
    return s;
}

} // namespace

class TestRegression : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // A table for synthetic records, as a real extraction would leave it.
    void computeTable(const std::vector<song_data>& songs)
    {
        // The records are const here and stay as they are; only the table changes. Tests then pass
        // the same raw records to training and prediction.
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, true), 1);
    }

private slots:
    void initTestCase()
    {
        // Table files are read and written under a path relative to the current directory, so
        // moving into the temporary one keeps the tests away from any real table.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        MoodExtractor::setDebug(false);
    }

    void everyVectorIsARowWithItsRecordsTarget()
    {
        // Two records of three vectors, targets 0.2 and 0.8: the model learns
        // six rows and gives each vector back (near) its record's target.
        const int k = 3;
        // The groups lie around levels 1 and 3 and the targets are 0.6 apart. An error below 0.15
        // therefore cannot confuse the two, whose midpoint is 0.5.
        const std::vector<song_data> songs = {
            record({vectorAt(1.0, k, 1), vectorAt(1.1, k, 2), vectorAt(0.9, k, 3)}),
            record({vectorAt(3.0, k, 4), vectorAt(3.1, k, 5), vectorAt(2.9, k, 6)})};
        computeTable(songs);
        const QString model = file("rows.svm");
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(model), songs, {0.2, 0.8}), 1);
        QVERIFY(songs[0].annotations.empty()); // the caller's records are not touched

        std::vector<double> predictions = {42.0};
        QCOMPARE(MoodExtractor::PredictSongValue(str(model), songs, predictions), 1);
        QCOMPARE(int(predictions.size()), 7); // appended, not cleared
        QCOMPARE(predictions[0], 42.0);
        for (int i = 1; i <= 6; ++i) {
            const double target = i <= 3 ? 0.2 : 0.8;
            QVERIFY2(std::abs(predictions[i] - target) < 0.15,
                     qPrintable(QStringLiteral("row %1: %2").arg(i).arg(predictions[i])));
        }
        const QRegularExpressionMatch sv =
            QRegularExpression(QStringLiteral("total_sv (\\d+)")).match(modelText(model));
        QVERIFY(sv.hasMatch());
        // Support vectors are picked from the training rows, so there can be no more than the six
        // vectors given.
        QVERIFY(sv.captured(1).toInt() >= 1 && sv.captured(1).toInt() <= 6);
    }

    void gammaIsOneOverTheFeatureCount()
    {
        // 45 features but only two rows, so the expected gamma of 1 / 45, about 0.0222, cannot be
        // mistaken for one over the row count.
        const int k = 45;
        const std::vector<song_data> songs = {record({vectorAt(1.0, k, 1)}),
                                              record({vectorAt(2.0, k, 2)})};
        computeTable(songs);
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(file("g.svm")), songs, {-0.5, 0.5}), 1);
        const QString text = modelText(file("g.svm"));
        QVERIFY(text.startsWith(QLatin1String("svm_type epsilon_svr\nkernel_type rbf\n")));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\ngamma ([0-9.e+-]+)\\n")).match(text);
        QVERIFY(m.hasMatch());
        QVERIFY(std::abs(m.captured(1).toDouble() - 1.0 / 45) < 1e-6);
    }

    // Model files are LIBSVM's text; under a comma locale they must still be
    // written with points and read back to the same predictions.
    void modelsIgnoreACommaDecimalLocale()
    {
        const int k = 3;
        const std::vector<song_data> songs = {record({vectorAt(1.0, k, 1), vectorAt(1.2, k, 2)}),
                                              record({vectorAt(3.0, k, 3), vectorAt(3.2, k, 4)})};
        computeTable(songs);
        // The reference model and predictions are made before the comma locale is set up, so they
        // show the usual behaviour.
        std::vector<double> plain;
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(file("plain.svm")), songs, {-0.4, 0.6}), 1);
        QCOMPARE(MoodExtractor::PredictSongValue(str(file("plain.svm")), songs, plain), 1);

        CommaLocale comma;
        QVERIFY2(comma.active(), "no comma-decimal locale: run scripts/install-deps.sh");
        computeTable(songs);
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(file("comma.svm")), songs, {-0.4, 0.6}), 1);
        QVERIFY(!modelText(file("comma.svm")).contains(QLatin1Char(',')));
        QCOMPARE(modelText(file("comma.svm")), modelText(file("plain.svm")));
        std::vector<double> again;
        QCOMPARE(MoodExtractor::PredictSongValue(str(file("comma.svm")), songs, again), 1);
        // Compared exactly: a rounding difference in the written or parsed numbers would show up
        // here.
        QCOMPARE(again, plain);
    }

    void onePredictionPerVectorInOrder()
    {
        const int k = 4;
        std::vector<std::vector<double>> segments;
        for (int s = 0; s < 40; ++s)
            segments.push_back(vectorAt(1.0 + s / 20.0, k, s));
        const song_data windowed = record(segments, 1);
        computeTable({windowed});
        song_data labelled = windowed;
        // One value is given for one record, and it serves as the target of all 40 vectors.
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(file("w.svm")), {labelled}, {0.3}), 1);

        std::vector<double> predictions;
        QCOMPARE(MoodExtractor::PredictSongValue(str(file("w.svm")), {windowed}, predictions), 1);
        QCOMPARE(int(predictions.size()), 40);
        std::vector<double> one;
        song_data single = record({segments[17]}, 1);
        QCOMPARE(MoodExtractor::PredictSongValue(str(file("w.svm")), {single}, one), 1);
        QCOMPARE(int(one.size()), 1);
        QCOMPARE(one[0], predictions[17]);
        // The list type is spelled out because PredictSongValue also accepts a list of file paths,
        // and bare braces would fit both. An empty list counts as success and appends nothing, so
        // `one` keeps its single value.
        QCOMPARE(MoodExtractor::PredictSongValue(str(file("w.svm")), std::vector<song_data>{}, one),
                 1);
        QCOMPARE(int(one.size()), 1);
    }

    void trainingRejectsWhatItCannotLearnFrom()
    {
        const int k = 3;
        const song_data a = record({vectorAt(1.0, k, 1)});
        const song_data b = record({vectorAt(2.0, k, 2)});
        // A valid table is in place first, so the rejections below come from the arguments and not
        // from a missing table.
        computeTable({a, b});
        song_data shortVector = record({vectorAt(1.0, k, 3)});
        // nFeatures was set to 3 by record() and stays so, while the vector now has only 2 values.
        shortVector.vectors[0].pop_back();
        struct Case
        {
            const char* name;
            std::vector<song_data> songs;
            std::vector<double> values;
        } cases[] = {
            {"no records", {}, {}},
            {"fewer values than records", {a, b}, {0.5}},
            {"a vector shorter than nFeatures", {a, shortVector}, {0.1, 0.2}},
        };
        for (const Case& c : cases) {
            const QString model = file("rejected.svm");
            // Removed before each case, so that a file found afterwards must have been written by
            // the rejected call.
            QFile::remove(model);
            QVERIFY2(MoodExtractor::TrainRegressionModel(str(model), c.songs, c.values) == -1,
                     c.name);
            QVERIFY2(!QFile::exists(model), c.name);
        }
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(file("x.svm")), {a, b}),
                 -1); // no annotations
        // The records and values are fine here; what fails is writing into a directory that does
        // not exist.
        QCOMPARE(
            MoodExtractor::TrainRegressionModel(str(file("no/such/dir/x.svm")), {a, b}, {0.1, 0.2}),
            -1);
    }

    void aRewrittenModelFileIsReadAgain()
    {
        // Models are kept between predictions; a file rewritten meanwhile
        // (retraining, a copy of the factory model, a file deleted) must not
        // be answered from the old one.
        const int k = 3;
        const std::vector<song_data> songs = {record({vectorAt(1.0, k, 1)}), record({vectorAt(3.0, k, 2)})};
        computeTable(songs);
        const QString model = file("kept.svm");
        const QString other = file("other.svm");
        // Failure is returned as an empty list, which a prediction for two songs can never be.
        const auto predict = [&](const QString& path) {
            std::vector<double> p;
            return MoodExtractor::PredictSongValue(str(path), songs, p) == 1 ? p : std::vector<double>{};
        };
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(model), songs, {-0.6, 0.6}), 1);
        const std::vector<double> first = predict(model);
        QCOMPARE(first.size(), std::size_t(2));
        QVERIFY(first[0] < 0 && first[1] > 0);

        // The same path and records with the targets swapped. Both signs must flip, so a model
        // still held from the first training would be noticed.
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(model), songs, {0.6, -0.6}), 1);
        const std::vector<double> retrained = predict(model);
        QVERIFY(retrained.size() == 2 && retrained[0] > 0 && retrained[1] < 0);

        // Replaced by a copy of another file, as the factory models are restored.
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(other), songs, {-0.6, 0.6}), 1);
        // QFile::copy does not overwrite, so the old file has to go first. In between, prediction
        // must fail even though the model had been loaded before.
        QVERIFY(QFile::remove(model));
        QVERIFY(predict(model).empty());
        QVERIFY(QFile::copy(other, model));
        // The other file was trained on the same records and targets as the first model, so its
        // predictions have to match exactly.
        QCOMPARE(predict(model), first);
    }

    void missingOrBrokenModelIsNeverUsed()
    {
        const int k = 3;
        const song_data a = record({vectorAt(1.0, k, 1)});
        computeTable({a, record({vectorAt(2.0, k, 2)})});
        QFile broken(file("broken.svm"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("svm_type epsilon_svr\nkernel_type rbf\ngamma banana\nSV\n1:x 2:\n");
        // Closing flushes the buffered text, so the prediction below reads the whole broken file.
        broken.close();
        for (const QString& model : {file("absent.svm"), file("broken.svm")}) {
            std::vector<double> predictions = {1.0};
            QCOMPARE(MoodExtractor::PredictSongValue(str(model), {a}, predictions), -1);
            // A failed call must leave the caller's list as it was, with nothing cleared or half
            // appended.
            QCOMPARE(predictions, std::vector<double>{1.0});
        }
    }

    void missingTableFailsInsteadOfEndingTheProcess()
    {
        QTemporaryDir empty;
        // A new directory has no table file, so the lookup by relative path fails. Earlier tests
        // have left a table in memory, and the failed read below is what empties it.
        QVERIFY(QDir::setCurrent(empty.path()));
        const QString wav = empty.filePath(QStringLiteral("c.wav"));
        QVERIFY(writeWav(wav, clip(true, 0), 44100));

        // The process-wide table is empty only after a failed read.
        QCOMPARE(MoodExtractor::NormalizeFeatures({record({{1.0}}, 1)}, false), -1);
        MoodExtractor::setDebug(true);
        // Capturing starts after the debug flag is set and just before the prediction, as the
        // expected message is a debug line on standard output.
        CapturedFd out(STDOUT_FILENO);
        std::vector<double> predictions;
        const int rc = MoodExtractor::PredictSongValue(
            str(file("any.svm")), std::vector<std::string>{str(wav)}, predictions);
        const QByteArray printed = out.take();
        // Capture and debug output are finished with before the checks, because a failing QCOMPARE
        // returns at once and would leave the debug flag on for later tests.
        MoodExtractor::setDebug(false);
        QCOMPARE(rc, -1);
        QVERIFY(printed.contains("[DEBUG] Problemo dude: normalizing data not loaded!\n"));
        QVERIFY(predictions.empty());
        // Nor can records be trained without their table.
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(file("t.svm")), {record({{1.0}, {2.0}})},
                                                     {0.5}),
                 -1);
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    void differentSongsGetClearlyDifferentPredictions()
    {
        // A handful of generated clips: energetic ones at +0.5, calm ones at -0.5.
        std::vector<std::string> training;
        std::vector<double> arousal;
        for (int v = 0; v < 4; ++v) {
            for (bool energetic : {true, false}) {
                const QString path =
                    file("train").append(QStringLiteral("-%1-%2.wav").arg(v).arg(energetic));
                QVERIFY(writeWav(path, clip(energetic, v), 44100));
                training.push_back(str(path));
                // Clip and target are appended together, so arousal[i] belongs to training[i]:
                // eight files with alternating targets of 0.5 and -0.5.
                arousal.push_back(energetic ? 0.5 : -0.5);
            }
        }
        std::vector<song_data> songs;
        QCOMPARE(MoodExtractor::ExtractFeatures(training, songs, true, 1), 1);
        QCOMPARE(songs.size(), training.size());
        // Computes the table from the training clips. The unseen clips further down pass false
        // instead, so they are scaled by the training ranges and not by their own; otherwise their
        // features would not be comparable with the model's.
        QCOMPARE(MoodExtractor::NormalizeFeatures(songs, true), 1);
        const QString model = file("arousal.svm");
        QCOMPARE(MoodExtractor::TrainRegressionModel(str(model), songs, arousal), 1);

        // Two unseen clips, one of each kind, read back from the table file.
        const QString lively = file("lively.wav"), quiet = file("quiet.wav");
        // Variant 5 was not trained on and lies beyond variants 0 to 3: 175 beats a minute where
        // training stopped at 165, and 80 where it stopped at 72.
        QVERIFY(writeWav(lively, clip(true, 5), 44100));
        QVERIFY(writeWav(quiet, clip(false, 5), 44100));
        std::vector<song_data> unseen;
        MoodExtractor::ExtractFeatures({str(lively), str(quiet)}, unseen, true, 1);
        QCOMPARE(MoodExtractor::NormalizeFeatures(unseen, false), 1);
        std::vector<double> p;
        QCOMPARE(MoodExtractor::PredictSongValue(str(model), unseen, p), 1);
        QCOMPARE(int(p.size()), 2);
        QVERIFY2(p[0] - p[1] > 0.5, qPrintable(QStringLiteral("%1 vs %2").arg(p[0]).arg(p[1])));
        QVERIFY(p[0] > 0.2 && p[1] < -0.2);
    }

    void createRegressionModelTrainsOnWindows()
    {
        const QString a = file("ca.wav"), b = file("cb.wav");
        QVERIFY(writeWav(a, clip(true, 1), 44100));
        QVERIFY(writeWav(b, clip(false, 1), 44100));
        const QString model = file("tracking.svm");
        // Removed first, so that finding the file afterwards proves this call wrote it.
        QFile::remove(QStringLiteral("resources/mer_data/norm_tracking.dat"));
        // The unreadable file in the middle must be skipped together with its value. If only the
        // file were dropped, the second clip would be trained with 0.0 instead of -0.6, and the
        // gap between the clips would shrink from about 1.2 to about 0.6.
        QCOMPARE(MoodExtractor::CreateRegressionModel(
                     str(model), {str(a), str(file("missing.wav")), str(b)}, {0.6, 0.0, -0.6}),
                 1);
        QVERIFY(QFile::exists(QStringLiteral("resources/mer_data/norm_tracking.dat")));
        std::vector<double> p;
        QCOMPARE(MoodExtractor::PredictSongValue(str(model),
                                                 std::vector<std::string>{str(a), str(b)}, p),
                 1);
        // 6 s at 44.1 kHz: 17 windows of 16384 samples per file.
        QCOMPARE(int(p.size()), 34);
        double meanA = 0, meanB = 0;
        for (int i = 0; i < 17; ++i) {
            meanA += p[i] / 17;
            meanB += p[17 + i] / 17;
        }
        // Single windows may stray, so the means are compared; the limit is half of the 1.2
        // between the two targets.
        QVERIFY2(meanA - meanB > 0.6, qPrintable(QStringLiteral("%1 vs %2").arg(meanA).arg(meanB)));
    }
};

QTEST_GUILESS_MAIN(TestRegression)
#include "tst_regression.moc"
