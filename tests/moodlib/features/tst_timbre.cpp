#include "AudioFixtures.h"
#include "features/TimbreFeatures.h"

#include <QtTest>

#include <cmath>

using Sentio::TimbreFeatures;
using namespace AudioFixtures;

namespace {

enum Index
{
    Zcr = 0,
    Centroid = 1,
    Rolloff = 2,
    Flux = 3,
    Mfcc = 4,
    Sfm = 17,
    Scf = 41
};

// The feature vectors of every whole window of a signal.
std::vector<std::vector<double>> frames(const std::vector<float>& signal, std::size_t size,
                                        double rate)
{
    TimbreFeatures features(size, rate);
    std::vector<std::vector<double>> out;
    for (std::size_t start = 0; start + size <= signal.size(); start += size) {
        out.emplace_back(TimbreFeatures::kSize);
        features.compute(signal.data() + start, out.back().data());
    }
    return out;
}

// The mean of every value over the windows after the first.
std::vector<double> steadyMean(const std::vector<float>& signal, std::size_t size, double rate)
{
    const auto all = frames(signal, size, rate);
    std::vector<double> mean(TimbreFeatures::kSize, 0.0);
    for (std::size_t w = 1; w < all.size(); ++w)
        for (int j = 0; j < TimbreFeatures::kSize; ++j)
            mean[j] += all[w][j] / static_cast<double>(all.size() - 1);
    return mean;
}

double relativeDistance(const std::vector<double>& a, const std::vector<double>& b, int from,
                        int count)
{
    double diff = 0.0, norm = 0.0;
    for (int j = from; j < from + count; ++j) {
        diff += (a[j] - b[j]) * (a[j] - b[j]);
        norm += a[j] * a[j];
    }
    return std::sqrt(diff / norm);
}

int bandOf(double hz)
{
    return static_cast<int>(std::floor(4.0 * std::log2(hz / 250.0)));
}

} // namespace

class TestTimbre : public QObject
{
    Q_OBJECT

private slots:
    void namesFollowTheLayout()
    {
        const auto names = TimbreFeatures::names();
        QCOMPARE(int(names.size()), TimbreFeatures::kSize);
        QCOMPARE(names[Zcr], std::string("ZeroCrossings"));
        QCOMPARE(names[Flux], std::string("Flux"));
        QCOMPARE(names[Mfcc + 12], std::string("MFCC12"));
        QCOMPARE(names[Sfm], std::string("SFM0"));
        QCOMPARE(names[Scf + 23], std::string("SCF23"));
    }

    void sineHasItsFrequencyEverywhere_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("size");
        QTest::newRow("440 Hz, 512") << 440.0 << 44100.0 << 512;
        QTest::newRow("1 kHz, 512") << 1000.0 << 44100.0 << 512;
        QTest::newRow("3 kHz, 16384") << 3000.0 << 44100.0 << 16384;
        QTest::newRow("500 Hz, 16384") << 500.0 << 44100.0 << 16384;
        QTest::newRow("1 kHz at 32 kHz") << 1000.0 << 32000.0 << 512;
        QTest::newRow("5 kHz at 48 kHz") << 5000.0 << 48000.0 << 512;
    }
    void sineHasItsFrequencyEverywhere()
    {
        QFETCH(double, hz);
        QFETCH(double, rate);
        QFETCH(int, size);
        const double binHz = rate / size;
        const auto v = steadyMean(sine(hz, rate, 2.0), std::size_t(size), rate);
        QVERIFY2(std::abs(v[Centroid] - hz) < 0.01 * hz, qPrintable(QString::number(v[Centroid])));
        QVERIFY2(std::abs(v[Rolloff] - hz) <= 1.5 * binHz, qPrintable(QString::number(v[Rolloff])));
        // Two crossings per period, give or take one per window.
        QVERIFY2(std::abs(v[Zcr] - 2 * hz) <= rate / size + 1e-9,
                 qPrintable(QString::number(v[Zcr])));
        QVERIFY2(v[Flux] < 0.05, qPrintable(QString::number(v[Flux])));
        // With bins narrow enough to resolve it, the band holding the tone is
        // far from flat and has a high crest.
        if (size == 16384) {
            const int band = bandOf(hz);
            QVERIFY2(v[Sfm + band] < 0.01, qPrintable(QString::number(v[Sfm + band])));
            QVERIFY2(v[Scf + band] > 10.0, qPrintable(QString::number(v[Scf + band])));
        }
    }

    void fluxIsLargeAtAnOnset()
    {
        const double rate = 44100;
        const auto signal = concat(silence(rate, 0.1), sine(1000, rate, 0.2));
        const auto all = frames(signal, 512, rate);
        const std::size_t onset = 4410 / 512 + 1; // first window of pure tone after the step
        double steady = 0.0;
        for (std::size_t w = onset + 2; w < all.size(); ++w)
            steady = std::max(steady, all[w][Flux]);
        QVERIFY(all[onset - 1][Flux] > 0.9 || all[onset][Flux] > 0.9);
        QVERIFY2(steady < 0.05, qPrintable(QString::number(steady)));
        QCOMPARE(all[1][Flux], 0.0); // silence after silence
    }

    void silenceIsFlatAndCentred()
    {
        const auto v = steadyMean(silence(44100, 0.5), 512, 44100);
        QCOMPARE(v[Centroid], 0.0);
        QCOMPARE(v[Rolloff], 0.0);
        QCOMPARE(v[Zcr], 0.0);
        for (int b = 0; b < 24; ++b) {
            QCOMPARE(v[Sfm + b], 1.0);
            QCOMPARE(v[Scf + b], 1.0);
        }
    }

    void whiteNoiseHasTheTextbookFlatnessAndCrest()
    {
        // The power periodogram of white noise is exponentially distributed:
        // geometric over arithmetic mean tends to exp(-Euler gamma) = 0.561,
        // and the crest of K bins to about ln K + 0.577.
        const double rate = 44100;
        const auto v = steadyMean(noise(rate, 6.0, 0.5), 16384, rate);
        for (int b = 8; b < 24; ++b) {
            QVERIFY2(std::abs(v[Sfm + b] - 0.561) < 0.05,
                     qPrintable(QStringLiteral("band %1: %2").arg(b).arg(v[Sfm + b])));
            QVERIFY2(v[Scf + b] > 3.0 && v[Scf + b] < 12.0,
                     qPrintable(QStringLiteral("band %1: %2").arg(b).arg(v[Scf + b])));
        }
        // A flat spectrum: the centroid sits near the middle of the band.
        QVERIFY(std::abs(v[Centroid] - rate / 4) < 0.03 * rate / 4);
    }

    // At 512 samples a bin is wider than the lowest quarter-octave bands; a
    // band of one bin would give flatness and crest 1 for anything, a
    // constant feature. Every band covers at least two bins at every rate.
    void noBandIsASingleBin_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("32 kHz") << 32000.0;
        QTest::newRow("44.1 kHz") << 44100.0;
        QTest::newRow("48 kHz") << 48000.0;
    }
    void noBandIsASingleBin()
    {
        QFETCH(double, rate);
        const auto v = steadyMean(noise(rate, 6.0, 0.5), 512, rate);
        for (int b = 0; b < 24; ++b) {
            QVERIFY2(v[Sfm + b] < 0.95, qPrintable(QStringLiteral("band %1: flatness %2").arg(b).arg(v[Sfm + b])));
            QVERIFY2(v[Scf + b] > 1.05, qPrintable(QStringLiteral("band %1: crest %2").arg(b).arg(v[Scf + b])));
        }
    }

    void firstCoefficientFollowsTheLevel()
    {
        const double rate = 44100;
        const auto sound = noise(rate, 1.0, 0.5);
        const auto loud = steadyMean(sound, 512, rate);
        const auto quiet = steadyMean(scaled(sound, 0.1), 512, rate);
        // 20 dB less power lowers every log10 mel energy by 2, the DCT's first
        // row sums them with weight 1/sqrt(40).
        QVERIFY2(std::abs((loud[Mfcc] - quiet[Mfcc]) - 2.0 * std::sqrt(40.0)) < 0.05,
                 qPrintable(QString::number(loud[Mfcc] - quiet[Mfcc])));
        for (int c = 1; c < 13; ++c)
            QVERIFY(std::abs(loud[Mfcc + c] - quiet[Mfcc + c]) < 0.05);
        QVERIFY(std::abs(loud[Centroid] - quiet[Centroid]) < 1.0);
        QVERIFY(loud[Mfcc] > quiet[Mfcc]);
    }

    void sameMusicAtThreeRatesGivesTheSameVector()
    {
        const auto reference = steadyMean(harmonicTone(220, 18, 44100, 2.0), 512, 44100);
        for (double rate : {32000.0, 48000.0}) {
            const auto v = steadyMean(harmonicTone(220, 18, rate, 2.0), 512, rate);
            QVERIFY2(std::abs(v[Centroid] / reference[Centroid] - 1.0) < 0.03,
                     qPrintable(QStringLiteral("%1: %2 vs %3")
                                    .arg(rate)
                                    .arg(v[Centroid])
                                    .arg(reference[Centroid])));
            QVERIFY(std::abs(v[Zcr] / reference[Zcr] - 1.0) < 0.05);
            const double mfcc = relativeDistance(reference, v, Mfcc, 13);
            QVERIFY2(mfcc < 0.05, qPrintable(QStringLiteral("%1: %2").arg(rate).arg(mfcc)));
        }
    }

    void resetForgetsThePreviousWindow()
    {
        const auto tone = sine(1000, 44100, 0.1);
        TimbreFeatures features(512, 44100);
        std::vector<double> out(TimbreFeatures::kSize);
        features.compute(tone.data(), out.data());
        features.compute(tone.data() + 512, out.data());
        QVERIFY(out[Flux] < 0.05);
        features.reset();
        features.compute(tone.data() + 1024, out.data());
        QVERIFY(std::abs(out[Flux] - 1.0) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestTimbre)
#include "tst_timbre.moc"
