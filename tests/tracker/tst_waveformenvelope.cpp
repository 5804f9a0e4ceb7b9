/*
 * Feeds repeatable noise to WaveformEnvelope in reads of several sizes and compares every bucket
 * with the extremes taken straight from the samples. The bucket size is checked against
 * expectedBlock, which works it out from the total alone, so the way the frames arrive must not
 * matter.
 */
#include "WaveformEnvelope.h"

#include <QtTest>

#include <algorithm>
#include <random>

namespace {

// The fixed seed gives the same samples on each call, so a failing bucket can be reproduced.
std::vector<float> noise(std::size_t n)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

// The smallest power of two that keeps `frames` within kMaxBuckets buckets.
long long expectedBlock(long long frames)
{
    // The division rounds up because a partly filled bucket still counts. If the limit were 4, 9
    // frames would need 9, 5 and then 3 buckets, so the block would be 4.
    long long block = 1;
    while ((frames + block - 1) / block > WaveformEnvelope::kMaxBuckets)
        block *= 2;
    return block;
}

} // namespace

class TestWaveformEnvelope : public QObject
{
    Q_OBJECT

private slots:
    // Each bucket holds the lowest and highest of exactly its frames, however
    // the frames arrive, and memory stays within kMaxBuckets.
    void bucketsHoldTheirFramesExtremes_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("chunk");
        const int max = WaveformEnvelope::kMaxBuckets;
        // max still fits with blocks of 1 and max + 1 needs 2; the last two totals need 4 and 16.
        for (int frames : {0, 1, 99999, max, max + 1, 3 * max + 5, 10 * max + 7})
            for (int chunk : {1, 1152, 1 << 21})
                QTest::addRow("%d frames, reads of %d", frames, chunk) << frames << chunk;
    }
    void bucketsHoldTheirFramesExtremes()
    {
        QFETCH(int, frames);
        QFETCH(int, chunk);
        const std::vector<float> song = noise(std::size_t(frames));
        WaveformEnvelope wave;
        // The last read is cut to what is left, and with 0 frames add() is never called.
        for (int at = 0; at < frames; at += chunk)
            wave.add(song.data() + at, std::size_t(std::min(chunk, frames - at)));

        const long long block = expectedBlock(frames);
        QCOMPARE(wave.frames(), (long long)frames);
        QCOMPARE(wave.blockFrames(), block);
        QCOMPARE((long long)wave.buckets(), (frames + block - 1) / block);
        QVERIFY(wave.buckets() <= WaveformEnvelope::kMaxBuckets);
        for (int b = 0; b < wave.buckets(); ++b) {
            const auto from = song.begin() + b * block;
            // The last bucket may cover fewer frames than a full block.
            const auto to = song.begin() + std::min<long long>((b + 1) * block, frames);
            const auto [low, high] = std::minmax_element(from, to);
            if (wave.low(b) != *low || wave.high(b) != *high)
                QFAIL(qPrintable(QStringLiteral("bucket %1 of %2").arg(b).arg(wave.buckets())));
        }
    }

    // A short song keeps every sample as it is.
    void shortSongsKeepEverySample()
    {
        const std::vector<float> song = noise(1000);
        WaveformEnvelope wave;
        wave.add(song.data(), song.size());
        QCOMPARE(wave.blockFrames(), 1LL);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(wave.low(i), song[std::size_t(i)]);
            QCOMPARE(wave.high(i), song[std::size_t(i)]);
        }
    }
};

QTEST_APPLESS_MAIN(TestWaveformEnvelope)
#include "tst_waveformenvelope.moc"
