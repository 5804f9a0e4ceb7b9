/*
 * Checks how a waveform and a song's segments become the curves of a plot. tone() turns a sine
 * into an envelope and songWith() makes a record with hand-written segments; a DataPlot is built
 * from an envelope and such a record, then its curves, axes and logged errors are read back. A
 * slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
 * row. Each test builds its own plot, so the tests don't depend on each other's order.
 */
#include "DataPlot.h"
#include "HandMadeSegments.h"
#include "LogCapture.h"
#include "MusicInfo.h"
#include "WaveformEnvelope.h"

#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Indexed by a segment's quadrant less one: quadrant 1 is red, quadrant 4 blue.
const std::array<QColor, 4> kColors = {QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green),
                                       QColor(Qt::blue)};

// `frames` of a 440 Hz tone at `rate`, streamed in reads of 1152.
WaveformEnvelope tone(long long frames, int rate)
{
    WaveformEnvelope wave;
    std::vector<float> read(1152);
    // The last read is cut to what remains: 66150 frames make 57 full reads and one of 486. The
    // phase comes from the frame's place in the whole tone, so the sine doesn't jump where two
    // reads meet.
    for (long long at = 0; at < frames; at += 1152) {
        const std::size_t n = std::size_t(std::min<long long>(1152, frames - at));
        for (std::size_t i = 0; i < n; ++i)
            read[i] = float(0.5 * std::sin(2 * M_PI * 440.0 * double(at + long(i)) / rate));
        wave.add(read.data(), n);
    }
    return wave;
}

// A copy of a record drops its segments, so the record stays where it is made.
std::unique_ptr<MusicInfo> songWith(double duration, const QString& segments)
{
    auto song = std::make_unique<MusicInfo>();
    song->setDuration(duration);
    HandMadeSegments::apply(*song, segments);
    return song;
}

int pointsOf(const QList<QwtPlotCurve*>& curves)
{
    int n = 0;
    for (const QwtPlotCurve* c : curves)
        n += int(c->dataSize());
    return n;
}

} // namespace

class TestDataPlot : public QObject
{
    Q_OBJECT

private slots:
    // One curve per segment that has points, titled and coloured by it,
    // holding only the points of its own time span.
    void curvesFollowTheSegments_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("segments");
        QTest::addColumn<int>("curves");
        QTest::newRow("1.5 s, thirds") << 66150 << 44100 << "0-0.5|1 0.5-1|3 1-1.5|4" << 3;
        QTest::newRow("99999 frames")
            << 99999 << 44100 << HandMadeSegments::equal(99999 / 44100.0, {2, 4}) << 2;
        QTest::newRow("100000 frames")
            << 100000 << 44100 << HandMadeSegments::equal(100000 / 44100.0, {2, 4}) << 2;
        QTest::newRow("4.5 s") << 198450 << 44100 << "0-1.5|1 1.5-3|2 3-4.5|3" << 3;
        QTest::newRow("3 min, halves") << 7938000 << 44100 << "0-90|1 90-180|3" << 2;
        QTest::newRow("uneven, 48 kHz") << 480000 << 48000 << "0-1|2 1-7.5|4 7.5-10|1" << 3;
        // The song lasts 1 s and its last frame lies at 44099 / 44100 s, so the second segment
        // gets no point and no curve.
        QTest::newRow("a segment past the end") << 44100 << 44100 << "0-1|1 1-2|2" << 1;
        // Eighty equal parts of 30 s last 0.375 s each. They share quadrant 3, yet neighbours are
        // not to be merged: each keeps its own curve.
        QTest::newRow("analysis windows")
            << 1323000 << 44100 << HandMadeSegments::equal(30, std::vector<int>(80, 3)) << 80;
    }
    void curvesFollowTheSegments()
    {
        QFETCH(int, frames);
        QFETCH(int, rate);
        QFETCH(QString, segments);
        QFETCH(int, curves);
        const auto song = songWith(double(frames) / rate, segments);
        const DataPlot plot(tone(frames, rate), rate, *song, kColors);
        QCOMPARE(plot.curves().size(), curves);
        const std::vector<HandMadeSegments::Segment> parts = HandMadeSegments::parse(segments);
        for (int k = 0; k < curves; ++k) {
            const QwtPlotCurve* curve = plot.curves().at(k);
            // Curve k can be matched with segment k because the one row that loses a segment loses
            // its last. A row with an empty segment in the middle would need another mapping here.
            const HandMadeSegments::Segment& s = parts[std::size_t(k)];
            QCOMPARE(curve->title().text(), QStringLiteral("Sound Wave %1").arg(k));
            QCOMPARE(curve->pen().color(), kColors[std::size_t(s.quadrant - 1)]);
            QCOMPARE(curve->z(), 3.0);
            QVERIFY(curve->dataSize() > 0);
            // Spans include their start and exclude their end. With thirds of 1.5 s, a point at
            // exactly 0.5 s belongs to the second curve, not the first.
            QVERIFY(curve->sample(0).x() >= s.start);
            QVERIFY(curve->sample(int(curve->dataSize()) - 1).x() < s.end);
        }
        // Segments tiling the song leave no point out; at most kMaxPoints are drawn.
        QCOMPARE(pointsOf(plot.curves()), plot.pointCount());
        QVERIFY(plot.pointCount() <= DataPlot::kMaxPoints);
        // The lower bound keeps the plot from being thinned too far: a song with fewer frames than
        // half of kMaxPoints must show at least one point per frame, a longer one at least half of
        // kMaxPoints.
        QVERIFY(plot.pointCount() >= std::min(frames, DataPlot::kMaxPoints / 2));
        // The first point of each curve follows the last of the one before.
        for (int k = 1; k < curves; ++k) {
            const QwtPlotCurve* before = plot.curves().at(k - 1);
            QVERIFY(before->sample(int(before->dataSize()) - 1).x() <
                    plot.curves().at(k)->sample(0).x());
        }
    }

    void shortSongsDrawEverySample()
    {
        const WaveformEnvelope wave = tone(5000, 44100);
        // The song lasts about 0.113 s, well inside the segment, so one curve holds it all. The
        // temporary record is destroyed at the end of this declaration; the checks below use only
        // the plot and the envelope.
        const DataPlot plot(wave, 44100, *songWith(5000 / 44100.0, QStringLiteral("0-1|1")),
                            kColors);
        QCOMPARE(plot.curves().size(), 1);
        const QwtPlotCurve* curve = plot.curves().first();
        QCOMPARE(int(curve->dataSize()), 5000);
        // Point i stands at i / rate, with no thinning. A step of 7 compares 715 of the 5000
        // points.
        for (int i = 0; i < 5000; i += 7) {
            QCOMPARE(curve->sample(i).x(), i / 44100.0);
            QCOMPARE(curve->sample(i).y(), double(wave.low(i)));
        }
    }

    // A click in ten minutes of silence still reaches its height.
    void longSongsKeepEveryPeak()
    {
        // 600 s at 44100 Hz. The loop adds whole reads of 4096, so 6460 reads give 26460160
        // frames, 160 more than this.
        const long long frames = 26460000;
        WaveformEnvelope wave;
        std::vector<float> read(4096, 0.0f);
        for (long long at = 0; at < frames; at += 4096) {
            std::fill(read.begin(), read.end(), 0.0f);
            // The positive click is frame 4096 * 3001 + 1234, near 279 s; the negative one below
            // falls near 465 s. The buffer is cleared before each read, so neither click repeats.
            if (at == 4096 * 3001)
                read[1234] = 0.8f;
            if (at == 4096 * 5003)
                read[17] = -0.7f;
            wave.add(read.data(), read.size());
        }
        const DataPlot plot(wave, 44100, *songWith(600, QStringLiteral("0-600|2")), kColors);
        const QwtPlotCurve* curve = plot.curves().first();
        QVERIFY(int(curve->dataSize()) <= DataPlot::kMaxPoints);
        double high = 0.0, low = 0.0;
        for (int i = 0; i < int(curve->dataSize()); ++i) {
            high = std::max(high, curve->sample(i).y());
            low = std::min(low, curve->sample(i).y());
        }
        // The expected values go through float as the samples did: 0.8f differs from the double
        // 0.8 by about 1e-8, more than QCOMPARE tolerates for doubles.
        QCOMPARE(high, double(0.8f));
        QCOMPARE(low, double(-0.7f));
    }

    void axesSpanTheSong()
    {
        // The rate passed here differs from the tone's on purpose of the check below: 441000 /
        // 44000 is about 10.02 s while the record says 10, which shows that the axis follows
        // frames and rate, not the record's duration.
        DataPlot plot(tone(441000, 44100), 44000, *songWith(10, QStringLiteral("0-10|1")), kColors);
        plot.updateAxes();
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 441000 / 44000.0);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), -1.1);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.1);
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QStringLiteral("Seconds"));
        QCOMPARE(plot.canvasBackground().color(), QColor(Qt::white));
    }

    void quadrantsOutsideOneToFourAreDrawnRed_data()
    {
        QTest::addColumn<int>("quadrant");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("error"); // as the log stream writes it: a blank after each item
        // The message carries the colour index, the quadrant less one: 0 gives -1, 5 gives 4 and
        // -3 gives -4.
        QTest::newRow("0") << 0 << QColor(Qt::red)
                           << "[DataPlot::DataPlot] color_ind can't be  -1 ";
        QTest::newRow("5") << 5 << QColor(Qt::red) << "[DataPlot::DataPlot] color_ind can't be  4 ";
        QTest::newRow("-3") << -3 << QColor(Qt::red)
                            << "[DataPlot::DataPlot] color_ind can't be  -4 ";
        QTest::newRow("1") << 1 << QColor(Qt::red) << QString();
        QTest::newRow("2") << 2 << QColor(Qt::yellow) << QString();
        QTest::newRow("3") << 3 << QColor(Qt::green) << QString();
        QTest::newRow("4") << 4 << QColor(Qt::blue) << QString();
    }
    void quadrantsOutsideOneToFourAreDrawnRed()
    {
        QFETCH(int, quadrant);
        QFETCH(QColor, color);
        QFETCH(QString, error);
        // Must exist before the plot, since the errors are logged while the plot is constructed.
        LogCapture log;
        const auto song = songWith(1, QStringLiteral("0-0.5|1 0.5-1|%1").arg(quadrant));
        const DataPlot plot(tone(44100, 44100), 44100, *song, kColors);
        QCOMPARE(plot.curves().size(), 2);
        QCOMPARE(plot.curves().at(1)->pen().color(), color);
        const QStringList errors = log.starting(QStringLiteral("ERROR "));
        // An empty text stands for no error at all; otherwise exactly one error line is expected,
        // as only the second segment has the row's quadrant.
        if (error.isEmpty())
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        else
            QCOMPARE(errors, QStringList{QStringLiteral("ERROR ") + error});
    }

    void noRateNoCurves_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -44100;
    }
    void noRateNoCurves()
    {
        QFETCH(int, rate);
        // Audio and a matching segment are both present, so the rate alone is what leaves the plot
        // without curves.
        const DataPlot plot(tone(44100, 44100), rate, *songWith(1, QStringLiteral("0-1|1")),
                            kColors);
        QVERIFY(plot.curves().isEmpty());
    }
};

// The plot is a widget and needs the application object that QTEST_MAIN creates. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDataPlot)
#include "tst_dataplot.moc"
