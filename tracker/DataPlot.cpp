/*
 * Turns a waveform envelope into a limited number of points and draws them as one coloured curve
 * per tracking segment. The constructor does all the work in a fixed order: frame, points, curves,
 * axes. The points live in m_x and m_y, and the curves refer to stretches of these arrays, so the
 * arrays must be complete before the first curve is made and must not change afterwards.
 */
#include "DataPlot.h"

#include "MusicInfo.h"
#include "QsLog.h"
#include "WaveformEnvelope.h"

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

#include <QPen>

#include <algorithm>

DataPlot::DataPlot(const WaveformEnvelope& wave, int rate, const MusicInfo& song,
                   const std::array<QColor, 4>& colors, QWidget* parent)
    : QwtPlot(parent), m_sampleCount(wave.frames()), m_colors(colors)
{
    setUpFrame();
    // The rate is a divisor for the times and the axis length. Without a usable one the plot keeps
    // its frame but has no points and no curves.
    if (rate <= 0) {
        LOG_ERROR() << "[DataPlot::DataPlot] no waveform drawn for the rate" << rate;
        return;
    }
    buildPoints(wave, rate);
    addSegmentCurves(song);
    setAxisTitle(QwtPlot::xBottom, QStringLiteral("Seconds"));
    setAxisScale(QwtPlot::xBottom, 0.0, static_cast<double>(m_sampleCount) / rate);
    setAxisScale(QwtPlot::yLeft, -1.1, 1.1);
}

void DataPlot::setUpFrame()
{
    setCanvasBackground(Qt::white);
    // The cast gives null if the canvas is another kind of widget, which then keeps its own frame.
    if (auto* frame = qobject_cast<QwtPlotCanvas*>(canvas())) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    }
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        axisWidget(axis)->setMargin(0);
        axisScaleDraw(axis)->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
}

// A short song keeps one point per sample. A longer one gets the lowest and
// the highest value of each of kMaxPoints / 2 stretches: drawn as a line,
// that fills every pixel column from its lowest to its highest sample, as
// the song's every sample would.
void DataPlot::buildPoints(const WaveformEnvelope& wave, int rate)
{
    const int buckets = wave.buckets();
    const double secondsPerBucket = static_cast<double>(wave.blockFrames()) / rate;
    if (wave.blockFrames() == 1 && buckets < kMaxPoints) {
        m_x.reserve(static_cast<std::size_t>(buckets));
        m_y.reserve(static_cast<std::size_t>(buckets));
        for (int b = 0; b < buckets; ++b) {
            m_x.push_back(b * secondsPerBucket);
            m_y.push_back(wave.low(b));
        }
        return;
    }
    const int pairs = kMaxPoints / 2;
    // Rounding up keeps the point count within kMaxPoints. With 120000 buckets, group is 169999 /
    // 50000 = 3, which makes 40000 stretches and 80000 points; rounding down to 2 would give
    // 120000. With no buckets group is 0, but the loop below does not start.
    const int group = (buckets + pairs - 1) / pairs;
    m_x.reserve(static_cast<std::size_t>(2 * pairs));
    m_y.reserve(static_cast<std::size_t>(2 * pairs));
    for (int first = 0; first < buckets; first += group) {
        float low = wave.low(first);
        float high = wave.high(first);
        for (int b = first + 1; b < std::min(first + group, buckets); ++b) {
            low = std::min(low, wave.low(b));
            high = std::max(high, wave.high(b));
        }
        // Both points get the time of the stretch's first bucket. m_x therefore never decreases,
        // as the binary searches in addSegmentCurves() require.
        m_x.insert(m_x.end(), 2, first * secondsPerBucket);
        m_y.push_back(low);
        m_y.push_back(high);
    }
}

// Each segment takes the points whose time lies in [start, end).
void DataPlot::addSegmentCurves(const MusicInfo& song)
{
    const std::vector<double>& starts = song.segmentStarts();
    const std::vector<double>& ends = song.segmentEnds();
    const std::vector<std::int8_t>& quadrants = song.segmentQuadrants();
    // The shortest of the three lists sets the count, so no index runs past an end.
    const std::size_t count = std::min({starts.size(), ends.size(), quadrants.size()});
    for (std::size_t k = 0; k < count; ++k) {
        const QColor color = colorOf(quadrants[k]);
        const auto from = std::lower_bound(m_x.begin(), m_x.end(), starts[k]);
        // Searching from `from` onwards means an end before its start gives zero points, not a
        // negative count. A point at exactly 1.0 s belongs to the segment starting there, not to
        // the one ending there, and a low/high pair is never split because both share one time.
        const auto to = std::lower_bound(from, m_x.end(), ends[k]);
        const int points = static_cast<int>(to - from);
        if (points <= 0)
            continue;
        const std::size_t h = static_cast<std::size_t>(from - m_x.begin());
        auto* curve = new QwtPlotCurve(QStringLiteral("Sound Wave ") + QString::number(k));
        curve->setPen(QPen(color));
        curve->setZ(3.0);
        curve->setPaintAttribute(QwtPlotCurve::ClipPolygons, false);
        // setRawSamples keeps the pointers and copies nothing, so growing m_x or m_y after this
        // would leave the curve reading freed memory.
        curve->setRawSamples(m_x.data() + h, m_y.data() + h, points);
        curve->attach(this);
        m_curves.append(curve);
    }
}

QColor DataPlot::colorOf(int quadrant) const
{
    // Quadrants 1 to 4 become indexes 0 to 3. Quadrant 0 gives -1, which is logged and drawn in
    // the colour of quadrant 1.
    int index = quadrant - 1;
    if (index < 0 || index > 3) {
        LOG_ERROR() << "[DataPlot::DataPlot] color_ind can't be " << index;
        index = 0;
    }
    return m_colors[static_cast<std::size_t>(index)];
}
