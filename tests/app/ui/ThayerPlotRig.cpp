/*
 * Puts a plot on screen with its signals connected to a song list, and turns scene points into
 * viewport pixels so that a test can press, move and release the mouse there. Songs enter through
 * the fake source, and announce() then makes the source report them. The define has to precede the
 * QtTest include, whose mouse helpers test for it and then send widget events through the widget's
 * window.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include "ThayerPlotRig.h"

#include "AVPlaneGeometry.h"

#include <QGraphicsView>
#include <QtTest>

ThayerPlotRig::ThayerPlotRig()
{
    QObject::connect(&plot, &ThayerPlot::resetClassificationOf, &list,
                     &MusicListContainer::resetClassificationOf);
    QObject::connect(&plot, &ThayerPlot::requestForPlaylistByPoint, &list,
                     &MusicListContainer::filterByProximityToPoint);
    QObject::connect(&plot, &ThayerPlot::requestForPlaylistByPath, &list,
                     &MusicListContainer::filterByProximityToPointList);
    QObject::connect(&plot, &ThayerPlot::musicClassificationChanged, &list,
                     &MusicListContainer::persist);
    QObject::connect(&plot, &ThayerPlot::clearSelection, &list,
                     &MusicListContainer::clearAllFilters);
    list.addMusicLister(&plot);
    plot.resize(620, 640);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
}

MusicInfo* ThayerPlotRig::add(const QString& title, double valence, double arousal, int id)
{
    // The source takes arousal before valence, the reverse of this method's order.
    return source->addSong(title, QStringLiteral("artist"), arousal, valence, id);
}

QWidget* ThayerPlotRig::viewport() const
{
    return plot.planeView()->viewport();
}

QPoint ThayerPlotRig::pixelOf(const QPointF& scenePoint) const
{
    return plot.planeView()->mapFromScene(scenePoint);
}

QPoint ThayerPlotRig::pixelOf(const MusicInfo* mi) const
{
    return pixelOf(AVPlaneGeometry::discCentre(mi->valence(), mi->arousal()));
}

void ThayerPlotRig::press(const QPoint& pixel, Qt::MouseButton button)
{
    QTest::mousePress(viewport(), button, Qt::NoModifier, pixel);
}

void ThayerPlotRig::moveTo(const QPoint& pixel)
{
    QTest::mouseMove(viewport(), pixel);
}

void ThayerPlotRig::release(const QPoint& pixel, Qt::MouseButton button)
{
    QTest::mouseRelease(viewport(), button, Qt::NoModifier, pixel);
}

void ThayerPlotRig::drag(const QPoint& from, const QPoint& to, int steps)
{
    press(from);
    // Multiplying before dividing keeps rounding from adding up, and the last move lands exactly
    // on `to`: from 0 to 7 in 10 steps, move 1 is 0.7, rounded to 1.
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    release(to);
}
