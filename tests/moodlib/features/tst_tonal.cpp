/*
 * Builds sounds whose tonality is known in advance (sine triads, noise, silence) and checks the
 * two numbers TonalProfile reports for them. Samples go in through process() and take() hands back
 * a pair: first a mode value, above zero for major and below zero for minor, then a clarity value.
 * The helper profile() makes a new object per sound, so those readings share no state; the last
 * test keeps one object to check what take() leaves behind.
 */
#include "AudioFixtures.h"
#include "features/TonalProfile.h"

#include <QtTest>

#include <cmath>

using Sentio::TonalProfile;
using namespace AudioFixtures;

namespace {

double midiHz(int note)
{
    // Equal temperament around note 69 at 440 Hz: note 60 gives 440 * 2^(-9/12), about 261.6 Hz.
    // The divisor must stay a double, since -9 / 12 in integers is 0.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

std::vector<float> chord(std::initializer_list<int> notes, double rate, double seconds = 2.0)
{
    std::vector<float> s(std::size_t(rate * seconds), 0.0f);
    for (int n : notes) {
        // Each tone has amplitude 0.2, so a three-note chord peaks at 0.6 at most and stays inside
        // [-1, 1].
        const std::vector<float> tone = sine(midiHz(n), rate, seconds, 0.2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += tone[i];
    }
    return s;
}

std::array<double, 2> profile(const std::vector<float>& s, double rate)
{
    TonalProfile tonal(rate);
    tonal.process(s.data(), s.size());
    return tonal.take();
}

} // namespace

class TestTonal : public QObject
{
    Q_OBJECT

private slots:
    void triadsTellMajorFromMinor_data()
    {
        QTest::addColumn<QVector<int>>("notes");
        QTest::addColumn<bool>("major");
        QTest::newRow("C major") << QVector<int>{60, 64, 67} << true;
        QTest::newRow("D major") << QVector<int>{62, 66, 69} << true;
        QTest::newRow("F# major, low") << QVector<int>{54, 58, 61} << true;
        QTest::newRow("A minor") << QVector<int>{57, 60, 64} << false;
        QTest::newRow("E minor") << QVector<int>{64, 67, 71} << false;
        QTest::newRow("C minor, high") << QVector<int>{72, 75, 79} << false;
    }
    void triadsTellMajorFromMinor()
    {
        QFETCH(QVector<int>, notes);
        QFETCH(bool, major);
        // The mix is built here and not with chord(), whose initializer_list parameter cannot take
        // the QVector of a data row. Running each triad at three rates shows that the rate given
        // to the constructor is taken into account.
        for (double rate : {32000.0, 44100.0, 48000.0}) {
            std::vector<float> s(std::size_t(rate * 2.0), 0.0f);
            for (int n : notes) {
                const std::vector<float> tone = sine(midiHz(n), rate, 2.0, 0.2);
                for (std::size_t i = 0; i < s.size(); ++i)
                    s[i] += tone[i];
            }
            const auto [mode, clarity] = profile(s, rate);
            QVERIFY2(major ? mode > 0.1 : mode < -0.1, qPrintable(QString::number(mode)));
            QVERIFY2(clarity > 0.6, qPrintable(QString::number(clarity)));
        }
    }

    void valuesDoNotDependOnTheKey()
    {
        const auto c = profile(chord({60, 64, 67}, 44100), 44100);
        // The same triad four semitones higher: 60, 64, 67 becomes 64, 68, 71.
        const auto e = profile(chord({64, 68, 71}, 44100), 44100);
        QVERIFY(std::abs(c[0] - e[0]) < 0.05);
        QVERIFY(std::abs(c[1] - e[1]) < 0.05);
    }

    void noiseHasNoKeyAndSilenceNothing()
    {
        const auto n = profile(noise(44100, 4.0, 0.5), 44100);
        QVERIFY2(n[1] < 0.5, qPrintable(QString::number(n[1])));
        QVERIFY(std::abs(n[0]) < 0.3);
        const auto quiet = profile(silence(44100, 1.0), 44100);
        QCOMPARE(quiet[0], 0.0);
        QCOMPARE(quiet[1], 0.0);
    }

    void takeStartsANewProfileAndCountsAShortTail()
    {
        TonalProfile tonal(44100);
        const auto minor = chord({57, 60, 64}, 44100);
        tonal.process(minor.data(), minor.size());
        QVERIFY(tonal.take()[0] < 0);
        // The first take() must have dropped the minor chord. Otherwise clarity would not be 0
        // here, and the major chord below would be mixed with it.
        const auto nothing = tonal.take();
        QCOMPARE(nothing[1], 0.0);
        // Less than one frame still gives a reading.
        const auto major = chord({60, 64, 67}, 44100, 0.1);
        tonal.process(major.data(), major.size());
        QVERIFY(tonal.take()[0] > 0);
    }
};

QTEST_GUILESS_MAIN(TestTonal)
#include "tst_tonal.moc"
