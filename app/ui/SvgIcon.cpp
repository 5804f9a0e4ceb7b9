/*
 * Turns an icon name into a QIcon or a pixmap by rendering the SVG of that name, with the PNG as
 * fallback when the SVG is absent or unreadable. icon() gives Qt an engine that draws on demand:
 * paint() converts its rectangle to device pixels and calls the engine's pixmap(), which looks in
 * QPixmapCache before it renders. The free pixmap() builds a temporary engine and goes the same
 * way, so both share cached results. Sizes inside the engine are device pixels; its callers put
 * the ratio on the pixmap afterwards.
 */
#include "SvgIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSharedPointer>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>

namespace {

const QString kIconFolder = QStringLiteral("resources/icons/");

// An icon engine that renders one SVG drawing at the pixel size asked for,
// keeping the drawing's aspect ratio, centred. Disabled icons are greyed the
// way the style greys any pixmap.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString& file)
        : file(file), renderer(QSharedPointer<QSvgRenderer>::create(file))
    {
    }

    QIconEngine* clone() const override { return new SvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("AffectuneSvgIcon"); }

    // The pixmap fills the whole request, with transparent margins round the drawing, so the size
    // asked for is also the actual one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(state)
        if (size.isEmpty() || !renderer->isValid())
            return QPixmap();
        // File, size and mode tell the entries apart; the state is left out because it has no
        // effect on the drawing.
        const QString cacheKey = QStringLiteral("svgicon:%1:%2x%3:%4")
                                     .arg(file)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(int(mode));
        QPixmap cached;
        if (QPixmapCache::find(cacheKey, &cached))
            return cached;

        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the margins are never painted over.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QSizeF drawn = renderer->defaultSize();
            if (drawn.isEmpty())
                drawn = size;
            // A 20x10 drawing asked for at 32x32 is scaled to 32x16 and lands at (0, 8).
            drawn.scale(size, Qt::KeepAspectRatio);
            const QRectF target((size.width() - drawn.width()) / 2.0,
                                (size.height() - drawn.height()) / 2.0, drawn.width(),
                                drawn.height());
            renderer->render(&painter, target);
        }
        QPixmap result = QPixmap::fromImage(image);
        // Normal and active icons stay as rendered; the others pass through the style, which needs
        // an application object.
        if (mode != QIcon::Normal && mode != QIcon::Active && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        QPixmapCache::insert(cacheKey, result);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Rounded up so a fraction never costs a pixel: 25 units at ratio 1.25 are 31.25, rendered
        // as 32.
        const QSize pixels(int(std::ceil(rect.width() * ratio)),
                           int(std::ceil(rect.height() * ratio)));
        QPixmap drawn = pixmap(pixels, mode, state);
        // Setting the ratio detaches this copy, so the cached pixmap keeps its own.
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    void virtual_hook(int id, void* data) override
    {
        // QIcon::isNull() asks through this hook, and icon() relies on the answer to choose the
        // PNG.
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool*>(data) = !renderer->isValid();
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    SvgIconEngine(const SvgIconEngine& other) = default;

    QString file;
    // Shared by the clones: the drawing never changes.
    QSharedPointer<QSvgRenderer> renderer;
};

} // namespace

namespace SvgIcon {

QString svgPath(const QString& name)
{
    return kIconFolder + name + QStringLiteral(".svg");
}

QString pngPath(const QString& name)
{
    return kIconFolder + name + QStringLiteral(".png");
}

QIcon icon(const QString& name)
{
    const QString svg = svgPath(name);
    if (QFileInfo::exists(svg)) {
        // The QIcon owns the engine and deletes it if the drawing proves invalid.
        QIcon drawn(new SvgIconEngine(svg));
        if (!drawn.isNull())
            return drawn;
    }
    const QString png = pngPath(name);
    return QFileInfo::exists(png) ? QIcon(png) : QIcon();
}

QPixmap pixmap(const QString& name, const QSize& logicalSize, qreal devicePixelRatio)
{
    const QSize pixels(int(std::ceil(logicalSize.width() * devicePixelRatio)),
                       int(std::ceil(logicalSize.height() * devicePixelRatio)));
    QPixmap drawn;
    const QString svg = svgPath(name);
    if (QFileInfo::exists(svg))
        drawn = SvgIconEngine(svg).pixmap(pixels, QIcon::Normal, QIcon::Off);
    // Unlike the SVG route this adds no margins: a 48x24 PNG for 24x24 pixels becomes 24x12.
    if (drawn.isNull() && QFileInfo::exists(pngPath(name)))
        drawn = QPixmap(pngPath(name))
                    .scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!drawn.isNull())
        drawn.setDevicePixelRatio(devicePixelRatio);
    return drawn;
}

} // namespace SvgIcon
