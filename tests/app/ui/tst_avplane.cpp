/*
 * Drives the plane's scene with mouse events on a real view and checks the signals it emits, the
 * items it holds and the state it reports. Each test builds its own SceneRig, so no songs, zoom or
 * selection carry over between tests. Songs go in through add(), scene points become viewport
 * pixels through pixel(), and signal spies are set up before the gesture they watch. Expected
 * positions are mostly taken back from the pixel with scenePoint(), because the way to whole
 * pixels rounds.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include "WidgetTestSupport.h"
#include "AVPlaneGeometry.h"
#include "DrawableQGraphicsScene.h"
#include "SongDisc.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const std::array<QColor, 4> kColors{QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green),
                                    QColor(Qt::blue)};

// The scene on a view of its own, with songs the test owns, driven by mouse
// events on the view's viewport.
class SceneRig
{
public:
    // The scene receives a pointer to the still empty list, which add() fills later.
    explicit SceneRig(bool hideSongsOnPress = false)
        : scene(-200, -200, 400, 400, &songs, hideSongsOnPress)
    {
        view.setScene(&scene);
        // As the plot's view: moves without a button reach the scene too.
        view.setMouseTracking(true);
        // Mouse events arrive at the viewport, a widget with a tracking flag of its own; without
        // it, the box zoom square would get no moves while no button is down.
        view.viewport()->setMouseTracking(true);
        view.resize(600, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    ~SceneRig() { qDeleteAll(songs); }

    MusicInfo* add(double valence, double arousal, int id)
    {
        // MusicInfo takes arousal before valence, whereas SongDisc::create below takes valence
        // first. Both are doubles, so a swap would compile.
        auto* mi = new MusicInfo(id, QStringLiteral("artist"), QStringLiteral("song %1").arg(id),
                                 QString(), QString(), QString(),
                                 QStringLiteral("/music/%1.mp3").arg(id), 100, arousal, valence);
        // The last argument is the song's index in the list, read before the append: 0 for the
        // first song, 1 for the second. Appending first would shift it by one.
        scene.addSongItem(SongDisc::create(kColors, valence, arousal, mi->title(), mi->fileName(),
                                           songs.size()));
        songs.append(mi);
        return mi;
    }
    QGraphicsItem* disc(int i) const { return scene.songItems().at(i); }
    QWidget* viewport() { return view.viewport(); }
    // The result is rounded to a whole pixel, so scenePoint(pixel(p)) can differ from p by a
    // fraction of a scene unit.
    QPoint pixel(const QPointF& p) const { return view.mapFromScene(p); }
    QPoint pixel(const MusicInfo* mi) const
    {
        return pixel(AVPlaneGeometry::discCentre(mi->valence(), mi->arousal()));
    }
    QPointF scenePoint(const QPoint& pixel) const { return view.mapToScene(pixel); }

    void press(const QPoint& at) { QTest::mousePress(viewport(), Qt::LeftButton, {}, at); }
    void move(const QPoint& at) { QTest::mouseMove(viewport(), at); }
    void release(const QPoint& at) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at); }
    void drag(const QPoint& from, const QPoint& to, int steps = 10)
    {
        // With `from` equal to `to` all the moves fall on the pressed pixel, which is how a drag
        // that goes nowhere is tested.
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
    }
    // Scales the view as the plot's zoom buttons do.
    void zoom(qreal f)
    {
        // The view and the scene each keep a zoom of their own, so both must get the same factor.
        // Factors multiply: two calls with 1.15 give 1.3225.
        view.scale(f, f);
        scene.applyZoomFactor(f);
    }
    // Size on screen, in pixels, of an item's bounding rectangle.
    QSizeF screenSize(const QGraphicsItem* item) const
    {
        // The view maps to whole pixels, so sizes measured at different zooms may differ by one;
        // the tests allow for that.
        return view.mapFromScene(item->sceneBoundingRect()).boundingRect().size();
    }

    // The list is declared before the scene that points to it, and the scene before the view that
    // shows it. Members are destroyed in reverse, so the view goes first and the list last.
    QList<MusicInfo*> songs;
    DrawableQGraphicsScene scene;
    QGraphicsView view;
};

} // namespace

// The plane's scene: what a press, a double click, a drawn path, a drag and a
// box zoom do, and how its decorations follow the zoom.
class TestAVPlane : public QObject
{
    Q_OBJECT

private slots:
    void pressOnASongRingsItAndReportsIt()
    {
        SceneRig rig;
        MusicInfo* mi = rig.add(0.25, 0.5, 7);
        QSignalSpy clicked(&rig.scene, &DrawableQGraphicsScene::userSingleClickedAMusic);
        QSignalSpy drawnOrSelected(&rig.scene, &DrawableQGraphicsScene::lineIsDrawnORsongIsSelected);

        rig.press(rig.pixel(mi));
        QCOMPARE(clicked.count(), 1);
        // A press on a song does not emit this signal. It comes with true from a finished path or
        // from selectSongAt(), and with false when a ring is taken away.
        QCOMPARE(drawnOrSelected.count(), 0);
        QVERIFY(rig.scene.selectionRing());
        QCOMPARE(rig.scene.selectedSongId(), 7);
        QVERIFY(rig.scene.isSongPressed());
        QCOMPARE(rig.scene.pressedSongItem(), rig.disc(0));
        // The ring lies round the disc, under it.
        QCOMPARE(rig.scene.selectionRing()->sceneBoundingRect().center(),
                 rig.disc(0)->sceneBoundingRect().center());
        QVERIFY(rig.disc(0)->zValue() > rig.scene.selectionRing()->zValue());
        rig.release(rig.pixel(mi));
        QVERIFY(!rig.scene.isSongPressed());

        // The next press, anywhere, first takes the ring away.
        rig.press(rig.pixel(QPointF(-150, 150)));
        QVERIFY(!rig.scene.selectionRing());
        QCOMPARE(rig.scene.selectedSongId(), -1);
        // The false comes from the ring's removal; a press on the empty plane with no ring to
        // remove emits nothing, as aClickOnEmptyPlaneDrawsNothing() checks.
        QCOMPARE(drawnOrSelected.count(), 1);
        QCOMPARE(drawnOrSelected.first().first().toBool(), false);
        rig.release(rig.pixel(QPointF(-150, 150)));
    }

    void onlyTheLeftButtonActs()
    {
        SceneRig rig;
        MusicInfo* mi = rig.add(0.25, 0.5, 7);
        QSignalSpy clicked(&rig.scene, &DrawableQGraphicsScene::userSingleClickedAMusic);
        // The rig's own press() is fixed to the left button, hence the direct calls.
        QTest::mousePress(rig.viewport(), Qt::MiddleButton, {}, rig.pixel(mi));
        QTest::mouseRelease(rig.viewport(), Qt::MiddleButton, {}, rig.pixel(mi));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!rig.scene.selectionRing());
    }

    // A marker or the ring over a disc does not hide the song from a press.
    void aSongUnderAMarkerCanStillBePressed()
    {
        SceneRig rig;
        MusicInfo* mi = rig.add(0.0, 0.0, 3);
        // Three points on a path from x = -100 to 100 fall at about -100, 0 and 100, so the middle
        // marker covers the song at the origin.
        rig.scene.setElectedPointCount(3);
        rig.drag(rig.pixel(QPointF(-100, 0)), rig.pixel(QPointF(100, 0)));
        QCOMPARE(rig.scene.electedPointMarkers().size(), 3);
        // items() lists the topmost item first. This makes sure that something does lie over the
        // disc; otherwise the press below would prove nothing.
        QVERIFY(rig.scene.items(QPointF(0, 0)).first() != rig.disc(0));
        QSignalSpy clicked(&rig.scene, &DrawableQGraphicsScene::userSingleClickedAMusic);
        rig.press(rig.pixel(mi));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(rig.scene.selectedSongId(), 3);
        rig.release(rig.pixel(mi));
    }

    void doubleClickReportsTheSongsIdAsAnInt_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("small") << 12;
        QTest::newRow("past 16 bits signed") << 40000;
        // Cut to 16 bits, 65548 would become 12, the id of the other song in the test, and 40000
        // would become -25536 if signed. Either would show up as a wrong id.
        QTest::newRow("past 16 bits unsigned") << 65536 + 12;
    }

    void doubleClickReportsTheSongsIdAsAnInt()
    {
        QFETCH(int, id);
        SceneRig rig;
        rig.add(-0.5, 0.5, 12);
        MusicInfo* mi = rig.add(0.5, -0.5, id);
        QSignalSpy selected(&rig.scene, &DrawableQGraphicsScene::musicSelected);
        QTest::mouseDClick(rig.viewport(), Qt::LeftButton, {}, rig.pixel(mi));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toInt(), id);

        // A double click beside the songs reports nothing, so the count stays at 1.
        QTest::mouseDClick(rig.viewport(), Qt::LeftButton, {}, rig.pixel(QPointF(150, 150)));
        QCOMPARE(selected.count(), 1);
    }

    void aDrawnPathYieldsTheElectedPoints_data()
    {
        QTest::addColumn<int>("n");
        // -1 stands for leaving the count unset, which lets the test check the scene's default of
        // 20.
        QTest::newRow("default") << -1;
        QTest::newRow("10") << 10;
        QTest::newRow("12") << 12;
        QTest::newRow("19") << 19;
        QTest::newRow("2") << 2;
        QTest::newRow("1") << 1;
    }

    void aDrawnPathYieldsTheElectedPoints()
    {
        QFETCH(int, n);
        SceneRig rig;
        if (n >= 0)
            rig.scene.setElectedPointCount(n);
        const int count = n >= 0 ? n : 20;
        QSignalSpy drawn(&rig.scene, &DrawableQGraphicsScene::pathDrawn);
        QSignalSpy drawnOrSelected(&rig.scene, &DrawableQGraphicsScene::lineIsDrawnORsongIsSelected);
        const QPoint start = rig.pixel(QPointF(-120, 80));
        const QPoint end = rig.pixel(QPointF(140, -60));
        rig.drag(start, end);

        QCOMPARE(drawn.count(), 1);
        QCOMPARE(drawnOrSelected.count(), 1);
        QCOMPARE(drawnOrSelected.first().first().toBool(), true);
        const QList<QPointF> points = rig.scene.electedPoints();
        const QList<QGraphicsEllipseItem*>& markers = rig.scene.electedPointMarkers();
        QCOMPARE(points.size(), count);
        QCOMPARE(markers.size(), count);
        // The first point is where the press landed after rounding to a pixel, not exactly (-120,
        // 80).
        QCOMPARE(points.first(), rig.scenePoint(start));
        // A single point sits at the start of the path, so its end can be checked from two points
        // on.
        if (count > 1)
            QCOMPARE(points.last(), rig.scenePoint(end));
        for (int i = 0; i < count; ++i) {
            // A marker's position is the point itself, and its tool tip counts from 0. The values
            // after "Valence: " depend on pixel rounding here; markerToolTipsGiveTheirValues()
            // checks them exactly.
            QCOMPARE(markers.at(i)->pos(), points.at(i));
            QVERIFY(markers.at(i)->toolTip().startsWith(
                QStringLiteral("Elected point %1\nValence: ").arg(i)));
        }
        // The path itself is gone once it has been sampled.
        for (QGraphicsItem* item : rig.scene.items()) {
            QVERIFY(item->type() != QGraphicsPathItem::Type);
        }
    }

    void pathPointsAreEvenlySpreadAlongThePath()
    {
        SceneRig rig;
        rig.scene.setElectedPointCount(5);
        rig.drag(rig.pixel(QPointF(-100, 0)), rig.pixel(QPointF(100, 0)), 20);
        const QList<QPointF> points = rig.scene.electedPoints();
        QCOMPARE(points.size(), 5);
        // Five points leave four gaps, of about 50 units each on a path of 200. The step comes
        // from the sampled ends because those are rounded to pixels, and the tolerance covers the
        // error of sampling along the path.
        const double step = (points.last().x() - points.first().x()) / 4;
        for (int i = 0; i < 5; ++i)
            QVERIFY(std::abs(points.at(i).x() - (points.first().x() + i * step)) < 0.01);
    }

    void zeroElectedPointsStillReportThePath()
    {
        SceneRig rig;
        rig.scene.setElectedPointCount(0);
        QSignalSpy drawn(&rig.scene, &DrawableQGraphicsScene::pathDrawn);
        rig.drag(rig.pixel(QPointF(-100, 0)), rig.pixel(QPointF(100, 0)));
        // The signal tells that a path was finished, whatever the number of points, so a receiver
        // has to cope with an empty list.
        QCOMPARE(drawn.count(), 1);
        QVERIFY(rig.scene.electedPoints().isEmpty());
        QVERIFY(rig.scene.electedPointMarkers().isEmpty());
    }

    void aClickOnEmptyPlaneDrawsNothing()
    {
        SceneRig rig;
        QSignalSpy drawn(&rig.scene, &DrawableQGraphicsScene::pathDrawn);
        QSignalSpy drawnOrSelected(&rig.scene, &DrawableQGraphicsScene::lineIsDrawnORsongIsSelected);
        const QPoint at = rig.pixel(QPointF(50, 50));
        rig.press(at);
        rig.release(at);
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(drawnOrSelected.count(), 0);
        QVERIFY(rig.scene.electedPointMarkers().isEmpty());
        // The sampled points are set even though no path is reported: a path without length yields
        // the default 20 points, all at the pressed spot. An empty list therefore cannot be used
        // to tell a click from a path.
        const QList<QPointF> points = rig.scene.electedPoints();
        QCOMPARE(points.size(), 20);
        for (const QPointF& p : points)
            QCOMPARE(p, rig.scenePoint(at));
    }

    void aNewPathReplacesTheOldMarkers()
    {
        SceneRig rig;
        rig.scene.setElectedPointCount(4);
        rig.drag(rig.pixel(QPointF(-100, 0)), rig.pixel(QPointF(100, 0)));
        rig.scene.setElectedPointCount(3);
        rig.drag(rig.pixel(QPointF(0, -100)), rig.pixel(QPointF(0, 100)));
        QCOMPARE(rig.scene.electedPointMarkers().size(), 3);
        // Counting in the scene itself finds markers that were dropped from the list but left on
        // the plane: keeping the first four would give 7.
        int markersInScene = 0;
        for (QGraphicsItem* item : rig.scene.items()) {
            if (item->type() == QGraphicsEllipseItem::Type && !SongDisc::isSong(item))
                ++markersInScene;
        }
        QCOMPARE(markersInScene, 3);
    }

    void markerToolTipsGiveTheirValues()
    {
        SceneRig rig;
        rig.scene.setElectedPointCount(2);
        // A view that maps whole pixels to whole scene units.
        rig.view.setTransform(QTransform());
        rig.view.centerOn(0, 0);
        const QPoint start = rig.pixel(QPointF(100, -50));
        // Checks that premise first, so that an offset in the view fails here and not as a
        // puzzling tool tip below.
        QCOMPARE(rig.scenePoint(start), QPointF(100, -50));
        rig.drag(start, rig.pixel(QPointF(-60, 150)));
        // 200 scene units make 1.0, and y grows downwards while arousal grows upwards: x = 100
        // gives 0.5 and y = -50 gives 0.25. At the other end, -60 gives -0.3 and 150 gives -0.75.
        QCOMPARE(rig.scene.electedPointMarkers().first()->toolTip(),
                 QStringLiteral("Elected point 0\nValence: 0.5\nArousal: 0.25"));
        QCOMPARE(rig.scene.electedPointMarkers().last()->toolTip(),
                 QStringLiteral("Elected point 1\nValence: -0.3\nArousal: -0.75"));
    }

    void dragOfASong_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("reported");
        // A locked song stays put and reports nothing, however far the pointer goes. Unlocked, it
        // must also have moved, so a plain click does not count as a drop.
        QTest::newRow("locked, moved") << true << true << false;
        QTest::newRow("unlocked, not moved") << false << false << false;
        QTest::newRow("unlocked, moved") << false << true << true;
    }

    void dragOfASong()
    {
        QFETCH(bool, locked);
        QFETCH(bool, moved);
        QFETCH(bool, reported);
        SceneRig rig;
        // Scenes start locked, so code that wants songs to be draggable has to unlock them.
        QVERIFY(rig.scene.isDragLocked());
        // The id does not fit in 16 bits, so a narrowed id in the drop signal would fail the
        // comparison below.
        MusicInfo* mi = rig.add(0.1, 0.1, 70000);
        rig.scene.setDragLocked(locked);
        const QPointF before = rig.disc(0)->pos();
        QSignalSpy dropped(&rig.scene, &DrawableQGraphicsScene::musicElipsePosChanged);
        QSignalSpy drawn(&rig.scene, &DrawableQGraphicsScene::pathDrawn);
        const QPoint from = rig.pixel(mi);
        const QPoint to = moved ? rig.pixel(QPointF(-120, 90)) : from;
        rig.drag(from, to);

        // A drag that starts on a song draws no path, even when the lock keeps the song in place.
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(dropped.count(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(dropped.first().at(0).toInt(), 70000);
            // The signal carries the scene point of the release, and the disc's own position ends
            // up at that same point.
            QCOMPARE(dropped.first().at(1).toPointF(), rig.scenePoint(to));
            QCOMPARE(rig.disc(0)->pos(), rig.scenePoint(to));
        } else {
            QCOMPARE(rig.disc(0)->pos(), before);
        }
        QVERIFY(!rig.scene.isSongPressed());
        QVERIFY(!rig.scene.pressedSongItem());
    }

    void decorationsKeepTheirScreenSizeWhenZooming()
    {
        SceneRig rig;
        MusicInfo* mi = rig.add(0.05, 0.05, 1);
        // The path comes before the press on the song: a press takes an existing ring away, so in
        // the other order there would be no ring left to measure. The markers outlive the press.
        rig.drag(rig.pixel(QPointF(-30, 30)), rig.pixel(QPointF(30, 30)));
        rig.press(rig.pixel(mi));
        rig.release(rig.pixel(mi));
        QGraphicsItem* disc = rig.disc(0);
        QGraphicsItem* ring = rig.scene.selectionRing();
        QGraphicsItem* marker = rig.scene.electedPointMarkers().first();
        // These sizes must be read before zooming, as they are what the later ones are compared
        // with.
        const QSizeF discSize = rig.screenSize(disc);
        const QSizeF ringSize = rig.screenSize(ring);
        const QSizeF markerSize = rig.screenSize(marker);
        const QPointF discCentre = disc->sceneBoundingRect().center();

        for (int i = 0; i < 3; ++i)
            rig.zoom(1.15);
        // Three steps of 1.15 make 1.520875. The tolerance allows for the order in which the
        // products are rounded.
        QVERIFY(std::abs(rig.scene.zoomLevel() - 1.15 * 1.15 * 1.15) < 1e-12);
        QVERIFY(std::abs(rig.view.transform().m11() - 1.15 * 1.15 * 1.15) < 1e-12);
        for (auto [item, size] : {std::pair(disc, discSize), std::pair(ring, ringSize),
                                  std::pair(marker, markerSize)}) {
            // Unless an item is scaled down as the view is scaled up, a 20 pixel one would now
            // measure about 30.
            const QSizeF now = rig.screenSize(item);
            QVERIFY2(std::abs(now.width() - size.width()) <= 1 &&
                         std::abs(now.height() - size.height()) <= 1,
                     qPrintable(QStringLiteral("%1x%2 became %3x%4")
                                    .arg(size.width()).arg(size.height())
                                    .arg(now.width()).arg(now.height())));
        }
        // Each stays on its point: the disc on its value, the ring round it.
        QVERIFY(QLineF(disc->sceneBoundingRect().center(), discCentre).length() < 1e-9);
        QVERIFY(QLineF(ring->sceneBoundingRect().center(), discCentre).length() < 1e-9);
        // And the song is still found at its value's point.
        QCOMPARE(rig.scene.songAt(AVPlaneGeometry::discCentre(0.05, 0.05)), disc);
    }

    void aDiscAddedWhileZoomedHasTheScreenSizeOfTheOthers()
    {
        SceneRig rig;
        rig.add(0.2, 0.2, 1);
        const QSizeF before = rig.screenSize(rig.disc(0));
        // The zoom comes between the two songs: the first disc has to be rescaled by it, while the
        // second has to be created at the scale already in force.
        rig.zoom(3.45);
        rig.add(0.25, 0.2, 2);
        QCOMPARE(rig.disc(1)->scale(), rig.disc(0)->scale());
        QVERIFY(std::abs(rig.screenSize(rig.disc(1)).width() - before.width()) <= 1);
    }

    void boxZoomMagnifiesAroundTheClickOnce()
    {
        SceneRig rig;
        rig.scene.activateBoxZoom();
        // Switching the mode on twice must leave a single square; a second one would have nothing
        // to remove it later.
        rig.scene.activateBoxZoom();
        int squares = 0;
        for (QGraphicsItem* item : rig.scene.items())
            squares += item->type() == QGraphicsRectItem::Type ? 1 : 0;
        QCOMPARE(squares, 1);

        // The square follows the pointer as soon as the mode is on.
        const QPoint at = rig.pixel(QPointF(80, -60));
        // No button is down here, so this move reaches the scene because the rig turned mouse
        // tracking on.
        rig.move(at);
        QVERIFY(rig.scene.boxZoomSquare());
        // The rectangle itself is moved, not the item's position, so rect() can be compared with a
        // scene point directly.
        QCOMPARE(rig.scene.boxZoomSquare()->rect().center(), rig.scenePoint(at));
        QCOMPARE(rig.scene.boxZoomSquare()->rect().width(), 100.0);

        QSignalSpy drawn(&rig.scene, &DrawableQGraphicsScene::pathDrawn);
        // Read before the press, since the press zooms the view and the same pixel then shows
        // another scene point.
        const QPointF target = rig.scenePoint(at);
        rig.press(at);
        QVERIFY(std::abs(rig.view.transform().m11() - 3.45) < 1e-12);
        QVERIFY(std::abs(rig.scene.zoomLevel() - 3.45) < 1e-12);
        // At 3.45 the 600 pixel view shows about 174 units, 87 to each side. Around (80, -60) that
        // reaches x = 167 and y = -147, inside the scene's 200, so the view can scroll far enough
        // to centre the target.
        const QPointF shownCentre = rig.view.mapToScene(rig.view.viewport()->rect().center());
        // Scrolling goes by whole pixels, about 0.29 units each at this zoom, so the centre is
        // compared within one unit.
        QVERIFY2(QLineF(shownCentre, target).length() < 1.0, qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(shownCentre.x()).arg(shownCentre.y()).arg(target.x()).arg(target.y())));
        rig.release(at);
        QVERIFY(!rig.scene.isBoxZoomActive());
        QVERIFY(!rig.scene.boxZoomSquare());
        QCOMPARE(drawn.count(), 0);

        // One shot: the next press draws again.
        rig.drag(rig.pixel(QPointF(70, -60)), rig.pixel(QPointF(90, -60)));
        QCOMPARE(drawn.count(), 1);
        // Leaving the mode keeps the magnification, and drawing a path does not zoom again.
        QVERIFY(std::abs(rig.scene.zoomLevel() - 3.45) < 1e-12);
    }

    void deactivatingBoxZoomTakesTheSquareAway()
    {
        SceneRig rig;
        rig.scene.activateBoxZoom();
        rig.scene.deactivateBoxZoom();
        // Switching off a mode that is already off must do no harm, so callers need not ask first.
        rig.scene.deactivateBoxZoom();
        QVERIFY(!rig.scene.isBoxZoomActive());
        for (QGraphicsItem* item : rig.scene.items())
            QVERIFY(item->type() != QGraphicsRectItem::Type);
    }

    void selectSongAtRingsTheSongThere()
    {
        SceneRig rig;
        MusicInfo* mi = rig.add(-0.4, 0.6, 5);
        QSignalSpy drawnOrSelected(&rig.scene, &DrawableQGraphicsScene::lineIsDrawnORsongIsSelected);
        rig.scene.selectSongAt(AVPlaneGeometry::discCentre(mi->valence(), mi->arousal()));
        QCOMPARE(rig.scene.selectedSongId(), 5);
        QCOMPARE(drawnOrSelected.count(), 1);
        // Unlike a press on the song, selection from code does announce itself with true.
        QCOMPARE(drawnOrSelected.last().first().toBool(), true);

        rig.scene.selectSongAt(QPointF(150, 150));
        QVERIFY(!rig.scene.selectionRing());
        QCOMPARE(rig.scene.selectedSongId(), -1);
        // Selecting at an empty point works as a deselection: the ring goes, the id returns to -1
        // and the signal carries false.
        QCOMPARE(drawnOrSelected.count(), 2);
        QCOMPARE(drawnOrSelected.last().first().toBool(), false);
    }

    void clearingTheMarkersKeepsTheSampledPoints()
    {
        SceneRig rig;
        rig.scene.setElectedPointCount(6);
        rig.drag(rig.pixel(QPointF(-100, 0)), rig.pixel(QPointF(100, 0)));
        rig.scene.clearElectedPointsIfAny();
        QVERIFY(rig.scene.electedPointMarkers().isEmpty());
        // Markers are just the display of the points, so code may still read the last path's
        // points after the markers are cleared.
        QCOMPARE(rig.scene.electedPoints().size(), 6);
    }

    void hidingSongsOnPress_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("application: keep") << false;
        QTest::newRow("hide") << true;
    }

    void hidingSongsOnPress()
    {
        QFETCH(bool, hide);
        SceneRig rig(hide);
        rig.add(0.5, 0.5, 1);
        rig.add(-0.5, -0.5, 2);
        rig.press(rig.pixel(QPointF(0, 100)));
        // Checked while the button is still down, because the hiding belongs to the press. The
        // pressed point lies away from both songs, so neither is selected by it.
        QCOMPARE(rig.disc(0)->isVisible(), !hide);
        QCOMPARE(rig.disc(1)->isVisible(), !hide);
        rig.release(rig.pixel(QPointF(0, 100)));
    }

    void removingSongsLeavesAnEmptyRing()
    {
        SceneRig rig;
        MusicInfo* mi = rig.add(0.3, 0.3, 9);
        rig.press(rig.pixel(mi));
        rig.release(rig.pixel(mi));
        rig.scene.removeSongItems();
        QVERIFY(rig.scene.songItems().isEmpty());
        QVERIFY(!rig.scene.songAt(AVPlaneGeometry::discCentre(0.3, 0.3)));
        // The ring was round song 9, whose disc is now gone. The id must fall back to -1, the
        // value for no selection, and not go on naming a song that is no longer on the plane.
        QCOMPARE(rig.scene.selectedSongId(), -1);
    }
};

// Expands to main(), which sets the scaling attributes before the application object exists, as Qt
// requires, and enters the scratch directory before the test object is made.
AFFECTUNE_WIDGET_TEST_MAIN(TestAVPlane)
#include "tst_avplane.moc"
