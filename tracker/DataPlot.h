#pragma once

#include <qwt_plot.h>

#include <QColor>
#include <QList>

#include <array>
#include <vector>

class MusicInfo;
class QwtPlotCurve;
class WaveformEnvelope;

// The plot behind a tracking image, never shown: the song's waveform over
// its whole length, one curve per tracking segment in its quadrant's colour.
class DataPlot : public QwtPlot
{
    Q_OBJECT

public:
    // At most this many points are drawn, whatever the song's length.
    static constexpr int kMaxPoints = 100000;

    // `rate` (frames per second, above 0) sets the time axis; `colors` are
    // the colours of quadrants 1 to 4.
    DataPlot(const WaveformEnvelope& wave, int rate, const MusicInfo& song,
             const std::array<QColor, 4>& colors, QWidget* parent = nullptr);

    const QList<QwtPlotCurve*>& curves() const { return m_curves; }
    // Points of the waveform, drawn or not.
    int pointCount() const { return static_cast<int>(m_x.size()); }

private:
    void setUpFrame();
    void buildPoints(const WaveformEnvelope& wave, int rate);
    void addSegmentCurves(const MusicInfo& song);
    QColor colorOf(int quadrant) const;

    QList<QwtPlotCurve*> m_curves; // attached, so the plot deletes them
    std::vector<double> m_x;       // seconds
    std::vector<double> m_y;       // sample values
    long long m_sampleCount = 0;
    std::array<QColor, 4> m_colors;
};
