#include "ResourceIcon.h"

#include <QFile>
#include <QFileInfo>

// A resource file of a static library is only linked in when someone asks;
// the macro must not stand in a namespace.
static void initIconResources()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(resource_icons);
        done = true;
    }
}

namespace {

QString drawingFor(const QString& pngPath)
{
    return QStringLiteral(":/icons/") + QFileInfo(pngPath).completeBaseName() +
           QStringLiteral(".svg");
}

} // namespace

QIcon ResourceIcon::load(const QString& pngPath)
{
    if (hasDrawing(pngPath)) {
        // Without Qt's SVG icon engine the drawing cannot be shown.
        const QIcon drawn(drawingFor(pngPath));
        if (!drawn.pixmap(16).isNull())
            return drawn;
    }
    return QIcon(pngPath);
}

bool ResourceIcon::hasDrawing(const QString& pngPath)
{
    initIconResources();
    return QFile::exists(drawingFor(pngPath));
}
