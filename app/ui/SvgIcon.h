#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The widgets' icons, drawn from the SVG drawings in "resources/icons/"
// (relative to the working directory, like every path of the program) at the
// size and device pixel ratio they are shown at, so they stay crisp on a
// high-density screen. A name without a drawing falls back to the PNG of the
// same name; a name with neither gives a null icon.
namespace SvgIcon {

// "resources/icons/" + name + ".svg".
QString svgPath(const QString& name);
// "resources/icons/" + name + ".png".
QString pngPath(const QString& name);

// The icon `name`, drawn from its SVG at every size asked for.
QIcon icon(const QString& name);

// The drawing at `logicalSize` for a screen of `devicePixelRatio`: a pixmap of
// logicalSize * devicePixelRatio pixels that reports that ratio.
QPixmap pixmap(const QString& name, const QSize& logicalSize, qreal devicePixelRatio);

} // namespace SvgIcon
