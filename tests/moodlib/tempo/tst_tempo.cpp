#include "tempo/BeatPhase.h"
#include "DrumStyle.h"
#include "Synth.h"
#include "tempo/SpectralFlux.h"
#include "tempo/TempoEstimator.h"
#include "tempo/ZeroPhaseFilter.h"

#include <aubio/aubio.h>

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using Sentio::TempoEstimator;

namespace {

const double samplesPerTick = double(TempoEstimator::onsetHop * Sentio::SpectralFlux::hopSize);

// Feeds `samples` in blocks of `block` (0: all at once).
double estimate(const std::vector<float>& samples, double rate, std::size_t block = 4096)
{
    TempoEstimator estimator(rate);
    if (block == 0)
        block = samples.size();
    for (std::size_t at = 0; at < samples.size(); at += block)
        estimator.process(samples.data() + at, std::min(block, samples.size() - at));
    return estimator.finish();
}

// The reference: aubio's own beat tracker on the same buffer.
double aubioTempo(const std::vector<float>& samples, double rate)
{
    const uint_t window = 1024;
    const uint_t hop = 512;
    aubio_tempo_t* tempo = new_aubio_tempo("specflux", window, hop, uint_t(rate));
    fvec_t* in = new_fvec(hop);
    fvec_t* out = new_fvec(1);
    for (std::size_t at = 0; at + hop <= samples.size(); at += hop) {
        std::copy(samples.begin() + std::ptrdiff_t(at), samples.begin() + std::ptrdiff_t(at + hop),
                  in->data);
        aubio_tempo_do(tempo, in, out);
    }
    const double bpm = aubio_tempo_get_bpm(tempo);
    del_fvec(out);
    del_fvec(in);
    del_aubio_tempo(tempo);
    return bpm;
}

// Within 2 % of `bpm`, or the no-pulse reading when `bpm` is 0.
bool reads(double tempo, double bpm)
{
    if (bpm == 0.0)
        return tempo == TempoEstimator::noPulseBpm;
    return std::fabs(tempo - bpm) <= 0.02 * bpm;
}

const DrumPattern& style(const std::string& name)
{
    static const std::vector<DrumStyle> styles = drumStyles();
    for (const DrumStyle& s : styles) {
        if (s.name == name)
            return s.pattern;
    }
    qFatal("no style %s", name.c_str());
    return styles.front().pattern;
}

// A one-window envelope with a pulse on every beat of `bpm`, the even beats
// of height 1 and the odd ones of height `between`, each pulse three values wide.
std::vector<float> pulses(double bpm, double onsetRate, float between)
{
    std::vector<float> envelope(2048, 0.0f);
    const double period = 60.0 * onsetRate / bpm;
    int beat = 0;
    for (double at = 37.0; at + 2.0 < 2048.0; at += period, ++beat) {
        const float height = beat % 2 == 0 ? 1.0f : between;
        const std::size_t i = std::size_t(at);
        envelope[i] = 0.5f * height;
        envelope[i + 1] = height;
        envelope[i + 2] = 0.5f * height;
    }
    return envelope;
}

std::vector<float> pattern(double bpm, double rate, double seconds = 30.0)
{
    DrumPattern p;
    p.bpm = bpm;
    p.sampleRate = rate;
    p.seconds = seconds;
    return p.render();
}

} // namespace

class TestTempo : public QObject
{
    Q_OBJECT

private slots:
    void drumPatterns_data()
    {
        QTest::addColumn<double>("bpm");
        // aubio reads these loops 0.8-1.8 % fast, always in the same octave as
        // the truth at 44.1 kHz (at 32 kHz it halves the 150 BPM loop).
        for (double bpm : {70.0, 90.0, 120.0, 140.0, 150.0})
            QTest::newRow(qPrintable(QStringLiteral("%1 BPM").arg(bpm))) << bpm;
    }
    void drumPatterns()
    {
        QFETCH(double, bpm);
        const std::vector<float> samples = pattern(bpm, 44100.0);
        const double ours = estimate(samples, 44100.0);
        const double reference = aubioTempo(samples, 44100.0);
        QVERIFY2(std::fabs(ours - bpm) <= 0.02 * bpm, qPrintable(QString::number(ours)));
        QVERIFY2(std::fabs(ours - reference) <= 0.03 * reference,
                 qPrintable(QStringLiteral("ours %1, aubio %2").arg(ours).arg(reference)));
    }

    // The pieces of the tempo evaluation across the range. Syncopation below
    // 90 BPM is left out: its off-beat kicks read as the beat of a half-time
    // groove at twice the tempo, for aubio as for us.
    void styles_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<double>("rate");
        const double rates[] = {44100.0, 32000.0, 48000.0};
        int row = 0;
        for (const DrumStyle& s : drumStyles()) {
            const bool syncopated = s.pattern.kick == DrumPattern::Kick::Syncopated;
            for (double bpm : {50.0, 75.0, 96.0, 128.0, 160.0}) {
                if (syncopated && bpm < 90.0)
                    continue;
                const double rate = rates[row++ % 3];
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 BPM, %3 Hz")
                                             .arg(QString::fromStdString(s.name))
                                             .arg(bpm)
                                             .arg(rate)))
                    << QString::fromStdString(s.name) << bpm << rate;
            }
        }
    }
    void styles()
    {
        QFETCH(QString, style);
        QFETCH(double, bpm);
        QFETCH(double, rate);
        DrumPattern p = ::style(style.toStdString());
        p.bpm = bpm;
        p.sampleRate = rate;
        p.seconds = 20.0;
        const double tempo = estimate(p.render(), rate);
        QVERIFY2(reads(tempo, bpm), qPrintable(QString::number(tempo)));
    }

    // Kick on every beat (accented on 1 and 3), a loud snare on 2 and 4,
    // hi-hat eighths, a pad and a bass note per beat, 30 s: the music that
    // read at half tempo from 100 BPM up.
    void kickOnEveryBeat_data()
    {
        QTest::addColumn<double>("bpm");
        for (double bpm : {70.0, 85.0, 90.0, 100.0, 110.0, 120.0, 128.0, 140.0, 150.0})
            QTest::newRow(qPrintable(QStringLiteral("%1 BPM").arg(bpm))) << bpm;
    }
    void kickOnEveryBeat()
    {
        QFETCH(double, bpm);
        DrumPattern p = style("band, kick every beat");
        p.bpm = bpm;
        const double tempo = estimate(p.render(), p.sampleRate);
        QVERIFY2(reads(tempo, bpm), qPrintable(QString::number(tempo)));
    }

    void sampleRateDoesNotMatter_data()
    {
        QTest::addColumn<double>("bpm");
        QTest::newRow("90 BPM") << 90.0;
        QTest::newRow("140 BPM") << 140.0;
    }
    void sampleRateDoesNotMatter()
    {
        QFETCH(double, bpm);
        const double at44 = estimate(pattern(bpm, 44100.0), 44100.0);
        QVERIFY2(std::fabs(at44 - bpm) <= 0.02 * bpm, qPrintable(QString::number(at44)));
        for (double rate : {32000.0, 48000.0}) {
            const double other = estimate(pattern(bpm, rate), rate);
            QVERIFY2(std::fabs(other - at44) <= 0.005 * at44,
                     qPrintable(
                         QStringLiteral("%1 Hz: %2, 44.1 kHz: %3").arg(rate).arg(other).arg(at44)));
        }
    }

    void blockSizeDoesNotMatter()
    {
        const std::vector<float> samples = pattern(120.0, 44100.0, 20.0);
        const double whole = estimate(samples, 44100.0, 0);
        QCOMPARE(estimate(samples, 44100.0, 1), whole);
        QCOMPARE(estimate(samples, 44100.0, 1000), whole);
        QCOMPARE(estimate(samples, 44100.0, 16385), whole);
        QVERIFY(std::fabs(whole - 120.0) <= 2.4);
    }

    // Corrupt samples must not turn the tempo into NaN: they count as silence.
    void nonFiniteSamplesCountAsSilence()
    {
        std::vector<float> clean = pattern(90.0, 44100.0, 20.0);
        std::vector<float> corrupt = clean;
        const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
        for (std::size_t i = 777, k = 0; i < clean.size(); i += 20011, ++k) {
            corrupt[i] = bad[k % 3];
            clean[i] = 0.0f;
        }
        const double tempo = estimate(corrupt, 44100.0);
        QCOMPARE(tempo, estimate(clean, 44100.0));
        QVERIFY(std::fabs(tempo - 90.0) <= 1.8);
    }

    void noInput()
    {
        TempoEstimator estimator(44100.0);
        const double tempo = estimator.finish();
        QCOMPARE(tempo, TempoEstimator::noPulseBpm);
        // One tick for the empty source, then the flush.
        QCOMPARE(estimator.ticks(), std::size_t(1 + TempoEstimator::flushTicks));
    }

    // Hiss has no tempo, but whatever it suggests must not outweigh music:
    // a song followed by a long quiet tail keeps its tempo.
    void noiseAfterTheMusicDoesNotMoveTheTempo()
    {
        std::vector<float> samples = pattern(120.0, 44100.0, 15.0);
        const std::vector<float> tail = noiseFloor(44100.0, 45.0);
        samples.insert(samples.end(), tail.begin(), tail.end());
        const double tempo = estimate(samples, 44100.0);
        QVERIFY2(reads(tempo, 120.0), qPrintable(QString::number(tempo)));
    }

    void digitalSilenceHasNoPulse()
    {
        const std::vector<float> silence(44100 * 10, 0.0f);
        QCOMPARE(estimate(silence, 44100.0), TempoEstimator::noPulseBpm);
    }

    // Less than a beat has no tempo; two beats of the loop already have one.
    void shortInput_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<double>("bpm"); // 0: no pulse
        QTest::newRow("one sample") << 1 << 0.0;
        QTest::newRow("less than one hop") << 100 << 0.0;
        QTest::newRow("one tick, less than a beat") << int(samplesPerTick) << 0.0;
        QTest::newRow("one second") << 44100 << 120.0;
        QTest::newRow("just under one onset window")
            << int(TempoEstimator::onsetWindow * Sentio::SpectralFlux::hopSize) - 1 << 120.0;
    }
    void shortInput()
    {
        QFETCH(int, samples);
        QFETCH(double, bpm);
        std::vector<float> signal = pattern(120.0, 44100.0, 6.0);
        signal.resize(std::size_t(samples));
        const double tempo = estimate(signal, 44100.0);
        QVERIFY2(reads(tempo, bpm), qPrintable(QString::number(tempo)));
    }

    // The source's last (padded) tick and 15 more: the tail reaches the tracker.
    void flushTicksFollowTheLastSamples_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("ticks");
        const int tick = int(samplesPerTick);
        QTest::newRow("whole ticks") << 3 * tick << 3 + TempoEstimator::flushTicks;
        QTest::newRow("a partial tick") << 3 * tick + 1 << 4 + TempoEstimator::flushTicks;
        QTest::newRow("a partial hop") << 100 << 1 + TempoEstimator::flushTicks;
    }
    void flushTicksFollowTheLastSamples()
    {
        QFETCH(int, samples);
        QFETCH(int, ticks);
        const std::vector<float> signal = pattern(120.0, 44100.0, samples / 44100.0 + 1.0);
        TempoEstimator estimator(44100.0);
        estimator.process(signal.data(), std::size_t(samples));
        estimator.finish();
        QCOMPARE(estimator.ticks(), std::size_t(ticks));
    }

    void finishIsFinal()
    {
        const std::vector<float> samples = pattern(140.0, 44100.0, 15.0);
        TempoEstimator estimator(44100.0);
        estimator.process(samples.data(), samples.size());
        const double tempo = estimator.finish();
        const std::size_t ticks = estimator.ticks();
        estimator.process(samples.data(), samples.size());
        QCOMPARE(estimator.finish(), tempo);
        QCOMPARE(estimator.ticks(), ticks);
    }

    void unusableSampleRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -44100.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void unusableSampleRate()
    {
        QFETCH(double, rate);
        const std::vector<float> samples = pattern(120.0, 44100.0, 5.0);
        QCOMPARE(estimate(samples, rate), TempoEstimator::noPulseBpm);
    }

    // At 8 kHz one onset window (33 s) holds the whole clip and then some;
    // at 100 Hz no lag of the onset envelope is as short as a beat.
    void extremeSampleRates_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("bpm"); // 0: no pulse
        QTest::newRow("8 kHz") << 8000.0 << 120.0;
        QTest::newRow("192 kHz") << 192000.0 << 120.0;
        QTest::newRow("100 Hz") << 100.0 << 0.0;
    }
    void extremeSampleRates()
    {
        QFETCH(double, rate);
        QFETCH(double, bpm);
        const double tempo = estimate(pattern(120.0, rate, 20.0), rate);
        QVERIFY2(reads(tempo, bpm), qPrintable(QString::number(tempo)));
    }

    // The onset stage alone: a tone that starts gives flux once; while it
    // holds or dies away there is next to none (the bend where the decay
    // starts leaks a little). The tone sits on an FFT bin and a hop
    // is a whole number of its periods, so every held frame is the same.
    void fluxRisesOnlyAtOnsets()
    {
        const double pi = std::acos(-1.0);
        const double frequency = 6.0 * 44100.0 / 256.0;
        std::vector<float> tone(128 * 60, 0.0f);
        for (std::size_t i = 128 * 10; i < tone.size(); ++i) {
            const double t = double(i) / 44100.0;
            const double fade = i < 128 * 30 ? 1.0 : std::exp(-double(i - 128 * 30) / 2000.0);
            tone[i] = float(0.5 * fade * std::sin(2.0 * pi * frequency * t));
        }
        Sentio::SpectralFlux flux;
        std::vector<float> values;
        flux.process(tone.data(), tone.size(), values);
        QCOMPARE(values.size(), std::size_t(60));
        QCOMPARE(flux.pending(), std::size_t(0));
        // Value j comes from the frame of samples 128 (j - 1) to 128 (j + 1).
        for (std::size_t i = 0; i < 10; ++i)
            QCOMPARE(values[i], 0.0f);
        QVERIFY(values[10] > 10.0f && values[11] > 1.0f);
        for (std::size_t i = 12; i < values.size(); ++i)
            QVERIFY2(values[i] < 0.01f * values[10], qPrintable(QString::number(i)));
    }

    // Rises are weighed by bin to the power -1/4: a tone sixteen times higher
    // rises half as much, so cymbal noise does not drown the kick. The tones
    // swell in over four hops, so their rise stays in their own bins.
    void fluxLeansTowardsTheBass()
    {
        const double pi = std::acos(-1.0);
        auto onsetFlux = [pi](double bin) {
            std::vector<float> tone(128 * 30, 0.0f);
            for (std::size_t i = 0; i < tone.size(); ++i) {
                const double swell = std::clamp((double(i) - 1280.0) / 512.0, 0.0, 1.0);
                const double gain = 0.5 - 0.5 * std::cos(pi * swell);
                tone[i] = float(0.5 * gain * std::sin(2.0 * pi * bin * double(i) / 256.0));
            }
            Sentio::SpectralFlux flux;
            std::vector<float> values;
            flux.process(tone.data(), tone.size(), values);
            return std::accumulate(values.begin(), values.end(), 0.0);
        };
        const double ratio = onsetFlux(64.0) / onsetFlux(4.0);
        QVERIFY2(std::fabs(ratio - 0.5) < 0.05, qPrintable(QString::number(ratio)));
    }

    // Values come in pairs; the odd hop waits for the next one.
    void fluxKeepsAnUnpairedHopPending()
    {
        const std::vector<float> samples(128 * 3 + 5, 0.25f);
        Sentio::SpectralFlux flux;
        std::vector<float> values;
        flux.process(samples.data(), samples.size(), values);
        QCOMPARE(values.size(), std::size_t(2));
        QCOMPARE(flux.pending(), std::size_t(128 + 5));
    }

    // Smoothing both ways leaves a lone onset where it was, symmetric.
    void zeroPhaseFilterDoesNotShiftOnsets()
    {
        const Sentio::ZeroPhaseFilter filter({0.0564, 0.1129, 0.0564}, {1.0, -1.2247, 0.4504});
        std::vector<float> values(201, 0.0f);
        values[100] = 1.0f;
        filter.apply(values.data(), values.size());
        QCOMPARE(std::max_element(values.begin(), values.end()) - values.begin(), 100);
        for (std::size_t k = 1; k < 40; ++k)
            QVERIFY(std::fabs(values[100 - k] - values[100 + k]) < 1e-4f);
        QVERIFY(values[100] < 1.0f && values[100] > 0.0f);
    }

    // Of two octaves the faster wins when the pulses it adds carry a fifth of
    // the strength of the ones it shares with the slower: a kick between two
    // loud snares does, a quiet hi-hat between two beats does not.
    void beatPhaseChoosesTheOctave_data()
    {
        QTest::addColumn<float>("between");
        QTest::addColumn<bool>("faster");
        QTest::newRow("nothing between") << 0.0f << false;
        QTest::newRow("a tenth between") << 0.1f << false;
        QTest::newRow("a third between") << 0.33f << true;
        QTest::newRow("two thirds between") << 0.67f << true;
    }
    void beatPhaseChoosesTheOctave()
    {
        QFETCH(float, between);
        QFETCH(bool, faster);
        const double onsetRate = 44100.0 / 128.0;
        const std::vector<float> envelope = pulses(120.0, onsetRate, between);
        Sentio::BeatPhase phase(onsetRate, 4.0, 160.0);
        const double at120 = phase.score(envelope.data(), envelope.size(), 120.0);
        const double at60 = phase.score(envelope.data(), envelope.size(), 60.0);
        QCOMPARE(at120 > at60, faster);
    }

    // A tempo that is a candidate in fewer windows than its half must not lose
    // for that: only each window's pick counts.
    void beatPhaseCountsEachWindowsPick()
    {
        const double onsetRate = 44100.0 / 128.0;
        const std::vector<float> envelope = pulses(120.0, onsetRate, 0.5f);
        Sentio::BeatPhase phase(onsetRate, 4.0, 160.0);
        phase.process(envelope.data(), envelope.size(), {{60.0, 1.0}, {120.0, 1.0}});
        phase.process(envelope.data(), envelope.size(), {{60.0, 1.0}, {80.0, 1.0}});
        QCOMPARE(phase.phaseTempo(0.0), 120.0);
    }

    // A lag step is a larger share of a fast tempo than of its half, so the
    // picks of a fast tempo scatter wider: they are gathered by a share of the
    // tempo, not a fixed width.
    void beatPhaseGathersPicksByShareOfTheTempo()
    {
        Sentio::BeatPhase phase(44100.0 / 128.0, 4.0, 160.0);
        for (double bpm : {148.8, 150.0, 151.2})
            phase.addEvidence(bpm, 1.0);
        phase.addEvidence(75.0, 2.5);
        QVERIFY(std::fabs(phase.phaseTempo(0.0) - 150.0) < 0.01);
    }

    // A pulse train that lands on every beat beats one that lands on every
    // other beat or between them.
    void beatPhasePrefersTheMatchingTrain()
    {
        const double onsetRate = 44100.0 / 128.0;
        std::vector<float> envelope(2048, 0.0f);
        const double period = 60.0 * onsetRate / 100.0;
        for (double at = 37.0; at + 2.0 < 2048.0; at += period) {
            const std::size_t i = std::size_t(at);
            envelope[i] = 0.5f;
            envelope[i + 1] = 1.0f;
            envelope[i + 2] = 0.5f;
        }
        Sentio::BeatPhase phase(onsetRate, 4.0, 160.0);
        const double right = phase.score(envelope.data(), envelope.size(), 100.0);
        QVERIFY(right > phase.score(envelope.data(), envelope.size(), 50.0));
        QVERIFY(right > phase.score(envelope.data(), envelope.size(), 150.0));
        QVERIFY(right > phase.score(envelope.data(), envelope.size(), 133.0));
        QCOMPARE(phase.phaseTempo(77.0), 77.0);
        phase.process(envelope.data(), envelope.size(), {{50.0, 1.0}, {100.0, 0.5}});
        QCOMPARE(phase.phaseTempo(77.0), 100.0);
    }
};

QTEST_GUILESS_MAIN(TestTempo)
#include "tst_tempo.moc"
