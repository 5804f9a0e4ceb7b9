#pragma once

#include <QIcon>
#include <QString>

// The icons of the shipped resource tree, drawn from their SVG sources when
// the program carries them, so they stay sharp at any size and pixel ratio.
class ResourceIcon
{
public:
    // The icon for a shipped PNG path such as "resources/icons/trash.png": its
    // SVG drawing when built in, otherwise the PNG file itself.
    static QIcon load(const QString& pngPath);
    // Whether the icon's SVG drawing is built in.
    static bool hasDrawing(const QString& pngPath);
};
