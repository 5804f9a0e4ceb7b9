#include "TrackingImage.h"

#include "DataPlot.h"
#include "MusicInfo.h"
#include "QsLog.h"
#include "SongDecoder.h"
#include "WaveformEnvelope.h"

#include <qwt_plot_renderer.h>
#include <qwt_scale_map.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QTransform>

#include <array>
#include <climits>
#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace {

const std::array<QColor, 4> kQuadrantColors = {QColor(Qt::red), QColor(Qt::yellow),
                                               QColor(Qt::green), QColor(Qt::blue)};

// Ten pixels by the value scale's labels that every tracking image has fully
// transparent, whatever the labels' font drew there.
const std::array<QPoint, 10> kClearedPixels = {
    QPoint(10, 33), QPoint(11, 33), QPoint(12, 33), QPoint(10, 34), QPoint(11, 34),
    QPoint(10, 74), QPoint(11, 74), QPoint(12, 74), QPoint(10, 75), QPoint(11, 75)};

// A renderer that keeps the time axis's map it drew the canvas with: the
// renderer lays the plot out afresh for the page, so the widget's own maps
// say nothing about where the page puts a time.
class TimeMapRenderer : public QwtPlotRenderer
{
public:
    void renderCanvas(const QwtPlot* plot, QPainter* painter, const QRectF& canvasRect,
                      const QwtScaleMap* maps) const override
    {
        timeMap = maps[QwtPlot::xBottom];
        toImage = painter->transform();
        QwtPlotRenderer::renderCanvas(plot, painter, canvasRect, maps);
    }

    mutable QwtScaleMap timeMap;
    mutable QTransform toImage;
};

} // namespace

QString TrackingImage::filePath(int id)
{
    return QStringLiteral("./resources/moodtrack/") + QString::number(id) + QStringLiteral(".PNG");
}

QString TrackingImage::savedState(int id)
{
    struct stat st {};
    if (::stat(QFile::encodeName(filePath(id)).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2.%3:%4")
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_mtim.tv_sec))
        .arg(qlonglong(st.st_mtim.tv_nsec))
        .arg(qlonglong(st.st_size));
}

int TrackingImage::plotRate(long long frames, double duration)
{
    if (frames <= 0 || !std::isfinite(duration) || duration <= 0.0)
        return 0;
    const double rate = static_cast<double>(frames) / duration;
    if (!(rate >= 1.0 && rate < static_cast<double>(INT_MAX)))
        return 0;
    return static_cast<int>(rate);
}

bool TrackingImage::trackingPlotAndSave(const MusicInfo& song, const BeforeSave& beforeSave)
{
    // Checked first: a song without segments is not worth a decode.
    if (song.segmentStarts().empty()) {
        LOG_WARN()
            << "[MERhandler::trackingPlotAndSave] The number of tracking segments is zero...";
        return false;
    }
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] Started decoding the mp3 file: "
               << song.fileName();
    return plotAndSave(song, decodeWaveform(song.fileName()), beforeSave);
}

std::unique_ptr<WaveformEnvelope> TrackingImage::decodeWaveform(const QString& fileName)
{
    auto wave = std::make_unique<WaveformEnvelope>();
    SongDecoder::forFile(fileName)->decode(
        QFile::encodeName(fileName).constData(),
        [&wave](const float* values, std::size_t count) { wave->add(values, count); });
    return wave;
}

bool TrackingImage::plotAndSave(const MusicInfo& song, std::unique_ptr<WaveformEnvelope> wave,
                                const BeforeSave& beforeSave)
{
    if (song.segmentStarts().empty() || !wave) {
        LOG_WARN()
            << "[MERhandler::trackingPlotAndSave] The number of tracking segments is zero...";
        return false;
    }
    const long long sampleCount = wave->frames();
    const int rate = plotRate(sampleCount, song.duration());
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] Started ploting the tracking image.";
    if (rate == 0) {
        LOG_WARN() << "[MERhandler::trackingPlotAndSave] Nothing to plot: nSamples " << sampleCount
                   << " duration " << song.duration();
        return false;
    }
    logSegments(song, sampleCount);
    TimeColumns columns;
    const QImage image = render(*wave, rate, song, &columns);
    wave.reset();
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After delete 2";
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After delete 3";
    if (beforeSave)
        beforeSave(columns);
    return save(image, song.id());
}

void TrackingImage::logSegments(const MusicInfo& song, long long frames)
{
    QString text;
    const std::size_t count = std::min(
        {song.segmentStarts().size(), song.segmentEnds().size(), song.segmentQuadrants().size()});
    for (std::size_t k = 0; k < count; ++k)
        text += QLatin1Char('[') + QString::number(song.segmentStarts()[k], 'g', 6) +
                QLatin1Char('-') + QString::number(song.segmentEnds()[k], 'g', 6) +
                QLatin1Char('|') + QString::number(song.segmentQuadrants()[k]) +
                QStringLiteral("] ");
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] Quads: " << text << " nSamples " << frames;
}

QImage TrackingImage::render(const WaveformEnvelope& wave, int rate, const MusicInfo& song,
                             TimeColumns* columns)
{
    auto plot = std::make_unique<DataPlot>(wave, rate, song, kQuadrantColors);
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After constructor";
    plot->replot();
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After replot";
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After fill";
    // Everything but the widget's own background, with the scales framing
    // the canvas: the page the image is meant to be.
    TimeMapRenderer renderer;
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground);
    renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales);
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After filter";
    {
        QPainter painter(&pixmap);
        renderer.render(plot.get(), &painter, QRectF(pixmap.rect()));
    }
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After print";
    if (columns) {
        // The canvas map is in the layout's units; the painter scales them to
        // the image's pixels (the plot's and the pixmap's resolutions may
        // differ). A line at x lands in column floor(x). The axis ends with
        // the song; the bound keeps a length it was not drawn by on the canvas.
        const QwtScaleMap& time = renderer.timeMap;
        const auto column = [&renderer, &time](double seconds) {
            return int(std::floor(renderer.toImage.map(QPointF(time.transform(seconds), 0.0)).x()));
        };
        columns->start = column(0.0);
        columns->end = column(qBound(0.0, song.duration(), time.s2()));
    }
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    clearReservedPixels(image);
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After hack";
    plot.reset();
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] PLOT: After delete 1";
    return image;
}

void TrackingImage::clearReservedPixels(QImage& image)
{
    for (const QPoint& p : kClearedPixels)
        if (image.valid(p))
            image.setPixel(p, 0);
}

// Written whole or not at all, so a view never shows half an image.
bool TrackingImage::save(const QImage& image, int id)
{
    const QString path = filePath(id);
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] Starting saving the tracking image to disk.";
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "png") || !file.commit()) {
        LOG_ERROR() << "[MERhandler::trackingPlotAndSave] Could not write the tracking image "
                    << path << file.errorString();
        return false;
    }
    LOG_INFO() << "[MERhandler::trackingPlotAndSave] Finished saving the tracking image to disk.";
    return true;
}
