#pragma once

#include "TrackingSummary.h"

#include <QImage>
#include <QWidget>

// The playing song's tracking image as a strip under the position slider:
// the plot's canvas from the song's start to its end stretched over the
// strip's width, the part not yet
// played faded behind a position line. A click or drag asks for a seek to
// that point; the tooltip lists where the mood changes quadrant. Hidden
// while the song has no image (still being drawn).
class TrackingSeekBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 34;
    // The tooltip names at most this many changes.
    static constexpr int kMaxChanges = 8;

    explicit TrackingSeekBar(QWidget* parent = nullptr);

    // The song to show, by id, and its length in seconds.
    void showSong(int id, double duration);
    void clear();
    // Looks again for the shown song's image and stretches, once drawn.
    void reload();
    // Playback position in seconds.
    void setPosition(double seconds);

    bool hasImage() const { return !m_canvas.isNull(); }
    // The x at which `seconds` lies, and back, over the strip's width.
    int xOf(double seconds) const;
    double secondsAt(int x) const;

    // "0:12 Q1 → Q2", one line per change of quadrant.
    static QString changesText(const TrackingSummary& summary);
    // The image's plot canvas: the rows of its opaque white area (the whole
    // image without one), across the columns from the song's start to its
    // end that `summary` names, or across the white area without a summary.
    static QImage canvasOf(const QImage& image, const TrackingSummary* summary = nullptr);

signals:
    // A fraction of the song's length, 0 to 1.
    void seekRequested(qreal fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void seekTo(int x);

    int m_id = -1;
    double m_duration = 0.0;
    double m_position = 0.0;
    QImage m_canvas;
};
