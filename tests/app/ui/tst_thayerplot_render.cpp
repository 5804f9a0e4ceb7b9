/*
 * Drives a plot widget through a shared rig, then checks the result by reading pixels and item
 * boxes instead of widget state. Each test sizes the plot, lets the event loop run, adds the same
 * forty songs and only then asks for positions, since those depend on the final size and zoom.
 * Positions from the rig are logical viewport pixels, so they are scaled by the pixel ratio before
 * indexing an image, and shifted by the viewport's offset when the image shows the whole widget.
 * The pictures are also saved to disk.
 */
#include "WidgetTestSupport.h"
#include "AVPlaneGeometry.h"
#include "DrawableQGraphicsScene.h"
#include "ThayerPlotRig.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace {

// Expected hue in degrees, indexed by quadrant number minus one.
const int kHues[] = {0, 60, 120, 240};

// Distance around the colour circle, so hues on either side of 0 count as close: 355 and 0 give d
// = 355, and min(355, 5) returns 5.
int hueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

// Ten songs in each quadrant, scattered from near the centre to the edges.
void fillQuadrants(ThayerPlotRig& rig)
{
    const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // A fixed seed puts the songs in the same places on every run, so pixel checks are repeatable.
    quint32 seed = 12345;
    // Unsigned arithmetic wraps at 32 bits; the top 24 bits become a fraction in [0, 1). The first
    // call yields about 0.020, which makes the first valence about 0.059. Magnitudes stay within
    // 0.04 and 0.98, clear of the axes and the outer edges.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    int id = 1;
    for (const auto& sign : signs) {
        for (int i = 0; i < 10; ++i) {
            const double v = 0.04 + 0.94 * next();
            const double a = 0.04 + 0.94 * next();
            rig.add(QStringLiteral("Song %1").arg(id), sign[0] * v, sign[1] * a, id);
            ++id;
        }
    }
    rig.announce();
}

// The pixel ratio is part of the name, so runs at different ratios don't overwrite each other's
// pictures. Without the environment variable, files go to the current directory.
QString shotName(const char* what)
{
    const QString dir = qEnvironmentVariable("AFFECTUNE_SCREENSHOT_DIR", QDir::currentPath());
    return QDir(dir).filePath(
        QStringLiteral("%1_x%2.png").arg(QLatin1String(what)).arg(qApp->devicePixelRatio()));
}

} // namespace

// The plane as a user sees it: forty songs in all four quadrants, drawn in
// their quadrant's colour, with axes, labels and buttons whole on screen, at
// the screen's pixel ratio. Writes the pictures for a person to look at.
class TestThayerPlotRender : public QObject
{
    Q_OBJECT

private slots:
    void rendersTheFourQuadrants_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(450, 470);
        QTest::newRow("in a large window") << QSize(700, 720);
    }

    void rendersTheFourQuadrants()
    {
        QFETCH(QSize, size);
        ThayerPlotRig rig;
        rig.plot.resize(size);
        // Lets pending show and resize events be handled before any position is computed.
        QTest::qWait(20);
        fillQuadrants(rig);
        rig.plot.selectMusic(rig.plot.songs().at(3));

        const QPixmap shot = rig.plot.grab();
        const qreal ratio = rig.plot.devicePixelRatioF();
        QCOMPARE(shot.devicePixelRatio(), ratio);
        QCOMPARE(shot.size(), rig.plot.size() * ratio);
        // Both data rows would write the same file name, so only the smallest size is saved.
        if (size == QSize(450, 470))
            QVERIFY(shot.save(shotName("thayerplot")));
        const QImage image = shot.toImage();
        const QPoint viewport = rig.viewport()->mapTo(&rig.plot, QPoint(0, 0));

        // Every disc shows its quadrant's hue at its centre.
        for (const MusicInfo* mi : rig.plot.songs()) {
            const int quadrant = MusicInfo::quadrant(mi->valence(), mi->arousal());
            // With a disc at (100, 50), a viewport offset of (10, 40) and ratio 2, the sampled
            // pixel is (220, 180).
            const QPoint at = (rig.pixelOf(mi) + viewport) * ratio;
            const QColor pixel = image.pixelColor(at);
            // The saturation test is needed as well: Qt reports hue -1 for greys, which is only 1
            // away from the red quadrant's 0 and would pass on hue alone.
            QVERIFY2(hueDistance(pixel.hslHue(), kHues[quadrant - 1]) <= 6 &&
                         pixel.hslSaturation() > 200,
                     qPrintable(mi->title() + QStringLiteral(" is ") + pixel.name()));
        }

        // Nothing of the plane is cut off by the view's edges.
        QGraphicsView* view = rig.plot.planeView();
        const QRect shown = view->mapFromScene(view->scene()->itemsBoundingRect()).boundingRect();
        QVERIFY2(rig.viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                .arg(shown.width()).arg(shown.height())));

        // The labels are drawn dark on white where they stand.
        int labels = 0;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
            if (!text)
                continue;
            ++labels;
            const QRect box = view->mapFromScene(text->sceneBoundingRect()).boundingRect();
            int dark = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    dark += image.pixelColor((QPoint(x, y) + viewport) * ratio).lightness() < 110;
            }
            // Counts one sample per logical pixel, so the threshold of 20 does not grow with the
            // pixel ratio.
            QVERIFY2(dark > 20, qPrintable(text->toPlainText()));
        }
        // Without this count, a plane that had lost its labels would pass the loop above
        // unnoticed.
        QCOMPARE(labels, 2);

        for (QPushButton* button : rig.plot.findChildren<QPushButton*>()) {
            QVERIFY(rig.plot.rect().contains(button->geometry()));
            QVERIFY(button->isVisible());
        }
    }

    void zoomedInTheDecorationsKeepTheirSize()
    {
        ThayerPlotRig rig;
        rig.plot.resize(450, 470);
        QTest::qWait(20);
        fillQuadrants(rig);
        for (int i = 0; i < 3; ++i)
            rig.plot.do_zoom_in();
        rig.plot.setNToElected(6);
        // Both ends are converted after zooming, because zoom changes where a scene point lands in
        // the viewport.
        rig.drag(rig.pixelOf(QPointF(-120, -110)), rig.pixelOf(QPointF(130, 90)), 24);
        const MusicInfoList songs = rig.plot.songs();
        QVERIFY(!songs.isEmpty());
        rig.plot.selectMusic(songs.first());
        const QPixmap shot = rig.plot.grab();
        QVERIFY(shot.save(shotName("thayerplot_zoomed")));

        // On screen a disc is 8 pixels across and a marker 6, as at zoom 1.
        QGraphicsView* view = rig.plot.planeView();
        for (int i = 0; i < songs.size(); ++i) {
            const QRect box = view->mapFromScene(rig.plot.discOf(i)->sceneBoundingRect())
                                  .boundingRect();
            // An integer polygon's bounding rectangle includes both end pixels, so an 8 pixel span
            // measures 9. The tolerance of 1 absorbs rounding; the markers' 6 becomes 7 likewise.
            QVERIFY2(std::abs(box.width() - 9) <= 1, qPrintable(QString::number(box.width())));
        }
        for (QGraphicsEllipseItem* marker : rig.plot.planeScene()->electedPointMarkers()) {
            const QRect box = view->mapFromScene(marker->sceneBoundingRect()).boundingRect();
            QVERIFY2(std::abs(box.width() - 7) <= 1, qPrintable(QString::number(box.width())));
        }
    }

    void theExportedImageHasThePlaneAtThePixelRatio()
    {
        ThayerPlotRig rig;
        rig.plot.resize(450, 470);
        QTest::qWait(20);
        fillQuadrants(rig);
        rig.plot.setNToElected(8);
        rig.drag(rig.pixelOf(QPointF(-150, -120)), rig.pixelOf(QPointF(150, 110)), 24);
        // Also ensures that the marker loop below has something to check.
        QCOMPARE(rig.plot.planeScene()->electedPointMarkers().size(), 8);

        const QString file = shotName("thayerplot_export");
        QVERIFY(rig.plot.exportImageTo(file));
        // Reads the file back, so the checks cover what was written; a failed load gives a null
        // image whose size cannot match.
        const QImage image(file);
        const qreal ratio = rig.plot.devicePixelRatioF();
        QCOMPARE(image.size(), rig.viewport()->size() * ratio);
        // Each elected point is a black marker in the picture.
        for (QGraphicsEllipseItem* marker : rig.plot.planeScene()->electedPointMarkers()) {
            // The export covers just the viewport, so no widget offset is added here.
            const QPoint at = rig.pixelOf(marker->pos()) * ratio;
            QVERIFY2(image.pixelColor(at).lightness() < 60,
                     qPrintable(image.pixelColor(at).name()));
        }
    }
};

// The test class is defined in a .cpp file, so moc's output has to be included after it for the
// meta-object code to be compiled.
AFFECTUNE_WIDGET_TEST_MAIN(TestThayerPlotRender)
#include "tst_thayerplot_render.moc"
