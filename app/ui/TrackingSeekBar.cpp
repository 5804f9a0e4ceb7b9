/*
 * Loads a song's plot image from disk, paints it as a strip with the playback position and turns
 * mouse presses and drags into seek requests. showSong() drops the old state and calls reload(),
 * which cuts out the plot with canvasOf() and makes the widget visible. A non-null m_canvas marks
 * an image as loaded; painting and seeking do nothing without it.
 */
#include "TrackingSeekBar.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The image as the other views find it.
QString imagePath(int id)
{
    return QStringLiteral("resources/moodtrack/") + QString::number(id) + QStringLiteral(".PNG");
}

// m:ss, as short as a tooltip line wants it. The summary's reader lets no
// time outside 0 to 24 h through, so the cast is defined.
QString shortTime(double seconds)
{
    // Rounds down and never carries into hours: 75.6 gives 1:15 and 3700 gives 61:40.
    const long long whole = static_cast<long long>(std::floor(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

bool isCanvasWhite(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) == 255 && qGreen(pixel) == 255 &&
           qBlue(pixel) == 255;
}

} // namespace

TrackingSeekBar::TrackingSeekBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trackingSeekBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setVisible(false);
}

void TrackingSeekBar::showSong(int id, double duration)
{
    m_id = id;
    m_duration = duration;
    m_position = 0.0;
    // Must be emptied before reload(), which returns at once while an image is held and would keep
    // the previous song's.
    m_canvas = QImage();
    setToolTip(QString());
    setVisible(false);
    reload();
}

void TrackingSeekBar::clear()
{
    m_id = -1;
    m_canvas = QImage();
    setToolTip(QString());
    setVisible(false);
}

void TrackingSeekBar::reload()
{
    if (m_id < 0 || hasImage() || !QFile::exists(imagePath(m_id)))
        return;
    const QImage image(imagePath(m_id));
    if (image.isNull())
        return;
    TrackingSummary summary;
    const bool summarised = TrackingSummary::read(m_id, summary);
    // canvasOf() reads the pixels as 32-bit QRgb, hence the conversion. Without a summary the
    // strip still appears, but with no tooltip.
    m_canvas =
        canvasOf(image.convertToFormat(QImage::Format_ARGB32), summarised ? &summary : nullptr);
    setToolTip(summarised ? changesText(summary) : QString());
    setVisible(true);
    update();
}

void TrackingSeekBar::setPosition(double seconds)
{
    if (seconds == m_position)
        return;
    // Stored even without an image, so that one loaded later is painted at the current position.
    m_position = seconds;
    if (hasImage())
        update();
}

int TrackingSeekBar::xOf(double seconds) const
{
    // Written as a negation so that NaN is caught along with zero and negative lengths.
    if (!(m_duration > 0.0))
        return 0;
    // At a width of 600, 50 s of a 200 s song gives 0.25 and x = 150; the song's end gives 600,
    // one past the last column.
    return int(std::lround(qBound(0.0, seconds / m_duration, 1.0) * width()));
}

double TrackingSeekBar::secondsAt(int x) const
{
    if (width() <= 0)
        return 0.0;
    return qBound(0.0, double(x) / width(), 1.0) * m_duration;
}

QString TrackingSeekBar::changesText(const TrackingSummary& summary)
{
    const QVector<TrackingSummary::Stretch>& s = summary.stretches;
    if (s.size() < 2)
        return s.isEmpty() ? QString() : tr("Q%1 throughout").arg(s.first().quadrant);
    QStringList lines;
    for (int k = 1; k < s.size() && lines.size() < kMaxChanges; ++k)
        lines << QStringLiteral("%1 Q%2 \u2192 Q%3")
                     .arg(shortTime(s[k].start))
                     .arg(s[k - 1].quadrant)
                     .arg(s[k].quadrant);
    // Eleven stretches make 10 changes: 8 get a line and 2 are left for the closing one.
    const int more = s.size() - 1 - lines.size();
    if (more > 0)
        lines << tr("and %n more", nullptr, more);
    return lines.join(QLatin1Char('\n'));
}

QImage TrackingSeekBar::canvasOf(const QImage& image, const TrackingSummary* summary)
{
    // Grows into the bounding box of all white pixels; uniting the initial null rectangle with
    // another yields the other.
    QRect white;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (isCanvasWhite(line[x]))
                white |= QRect(x, y, 1, 1);
    }
    QRect canvas = white.width() > 1 && white.height() > 1 ? white : image.rect();
    // The white area holds the plot's margins too: only the columns the
    // song's time spans map to its length.
    if (summary && summary->endColumn < image.width())
        canvas.setCoords(summary->startColumn, canvas.top(), summary->endColumn, canvas.bottom());
    return canvas == image.rect() ? image : image.copy(canvas);
}

void TrackingSeekBar::paintEvent(QPaintEvent*)
{
    if (!hasImage())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_canvas);
    const int at = xOf(m_position);
    // What is still to come is faded; the played part keeps its colours.
    painter.fillRect(QRect(at, 0, width() - at, height()), QColor(255, 255, 255, 170));
    // Held back by its own 2 pixels so the line stays visible at the song's end, where `at` equals
    // width().
    painter.fillRect(QRect(qMin(at, width() - 2), 0, 2, height()), QColor(44, 44, 44));
    painter.setPen(QColor(150, 150, 150));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TrackingSeekBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        seekTo(event->pos().x());
}

void TrackingSeekBar::mouseMoveEvent(QMouseEvent* event)
{
    // In move events button() is Qt::NoButton; the buttons held down are in buttons().
    if (event->buttons() & Qt::LeftButton)
        seekTo(event->pos().x());
}

void TrackingSeekBar::seekTo(int x)
{
    if (!hasImage() || width() <= 0)
        return;
    m_position = secondsAt(x);
    update();
    // A drag can leave the widget, making x negative or larger than the width, so the fraction is
    // clamped.
    emit seekRequested(qBound(0.0, double(x) / width(), 1.0));
}
