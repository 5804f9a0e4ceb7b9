// Renders SVG drawings to PNG files at the pixel size each drawing declares.
// Usage: render_icons IN.svg OUT.png [IN.svg OUT.png ...]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool renderOne(const QString& in, const QString& out)
{
    QSvgRenderer svg(in);
    if (!svg.isValid() || svg.defaultSize().isEmpty()) {
        std::fprintf(stderr, "render_icons: cannot read %s\n", qPrintable(in));
        return false;
    }
    QImage image(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Text needs the font database, which needs a platform; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: render_icons IN.svg OUT.png [IN.svg OUT.png ...]\n");
        return 2;
    }
    bool ok = true;
    for (int i = 0; i < args.size(); i += 2)
        ok = renderOne(args.at(i), args.at(i + 1)) && ok;
    return ok ? 0 : 1;
}
