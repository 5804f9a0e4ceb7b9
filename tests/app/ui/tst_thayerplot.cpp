/*
 * Drives a ThayerPlot through ThayerPlotRig with simulated mouse and key input, then checks the
 * discs, the emitted signals, the songs' values and the calls recorded by the data source. Tests
 * that need discs add songs to the rig, call announce() to bring the list to the plot, and then
 * act on pixels from pixelOf(). One unit of valence or arousal is 200 scene units and scene y
 * grows downward. The define must precede the first include that brings in QtTest, whose inline
 * mouse functions then send events through the window, so that a right click also yields a context
 * menu event.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include "WidgetTestSupport.h"
#include "AVPlaneGeometry.h"
#include "DrawableQGraphicsScene.h"
#include "MoodTrackWindow.h"
#include "SongDisc.h"
#include "ThayerPlotRig.h"

#include <QApplication>
#include <QFileDialog>
#include <QGraphicsEllipseItem>
#include <QGraphicsView>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// Keeps the list's order, so that one comparison with words() checks both which songs are shown
// and how they are sorted.
QStringList titles(const MusicInfoList& songs)
{
    QStringList names;
    for (const MusicInfo* mi : songs)
        names << mi->title();
    return names;
}

// Tooltips are compared whole, line breaks included, and serve as the buttons' identity in these
// tests: rewording one in the plot makes this return null.
QPushButton* buttonWithToolTip(ThayerPlot& plot, const QString& tip)
{
    for (QPushButton* button : plot.findChildren<QPushButton*>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

// Runs `inspect` on the menu that opens while `open` runs, then closes it.
void whileMenuIsOpen(const std::function<void()>& open, const std::function<void(QMenu*)>& inspect)
{
    // A failed QVERIFY in the lambda leaves just the lambda, so this flag carries the outcome out
    // to the function.
    bool seen = false;
    // The timer has to be queued before open() runs. It fires in the event processing that goes on
    // while the menu is up, which is the moment when the menu can be reached as the active popup.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        seen = true;
        inspect(menu);
        // The inspected action may already have closed the menu. One that is still up has to go,
        // or it would stay the active popup and take the input meant for the plot.
        if (menu->isVisible())
            menu->close();
    });
    open();
    // Fails when the timer did not fire during open() or when what came up was not a menu, so that
    // an inspection that never ran cannot pass unnoticed.
    QVERIFY(seen);
}

// Joins each label with its status tip, as in "Get Playlist : Get a playlist close to this point",
// so that one list comparison covers the texts, the tips and the order.
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text() + QStringLiteral(" : ") + action->statusTip();
    return texts;
}

QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The number of pixels of the disc's colour in a square around a viewport pixel.
int discPixels(ThayerPlotRig& rig, const QPoint& centre, const QColor& colour)
{
    // Grabbing renders the viewport afresh. The image is in device pixels while the centre is
    // given in logical ones, hence the scaling by the ratio below.
    const QImage image = rig.viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    int count = 0;
    // Twelve logical pixels each way hold a disc 8 wide with room to spare, even one grown by 1.15
    // cubed to about 12.2. The square must lie within the viewport, because the loops do not clip
    // it to the image.
    const int reach = static_cast<int>(12 * ratio);
    const QPoint c = centre * ratio;
    for (int y = c.y() - reach; y <= c.y() + reach; ++y) {
        for (int x = c.x() - reach; x <= c.x() + reach; ++x) {
            const QColor p = image.pixelColor(x, y);
            // The tolerance of less than 8 per channel takes in slight rendering differences but
            // leaves out edge pixels that are strongly blended with the background.
            if (std::abs(p.red() - colour.red()) < 8 && std::abs(p.green() - colour.green()) < 8 &&
                std::abs(p.blue() - colour.blue()) < 8)
                ++count;
        }
    }
    return count;
}

} // namespace

// The Thayer plot on a real song list: what a user's clicks, paths, drags,
// zooms, context menus and the export do.
class TestThayerPlot : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. QSignalSpy can record an argument only if its type is known to
    // the meta-type system, and the path test reads a QList<QPointF> back out of a spy.
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        qRegisterMetaType<QList<QPointF>>();
    }

    void everySongShownGetsADisc()
    {
        ThayerPlotRig rig;
        rig.add(QStringLiteral("Alpha"), 0.5, -0.25, 1);
        rig.add(QStringLiteral("Beta"), -0.7, 0.1, 2);
        rig.add(QStringLiteral("ND"), 0.1, 0.1, 3);
        rig.announce();
        // The third song is in the list but not in the plot's songs, so two discs are expected for
        // three added songs.
        QCOMPARE(titles(rig.plot.songs()), words("Alpha|Beta"));
        QCOMPARE(rig.plot.planeScene()->songItems().size(), 2);
        QGraphicsItem* disc = rig.plot.discOf(0);
        // A disc's position is its top left corner. Valence 0.5 and arousal -0.25 put the centre
        // at (100, 50), and half of the 8-wide disc comes off each coordinate: (96, 46).
        QCOMPARE(disc->pos(), QPointF(96, 46));
        QCOMPARE(disc->toolTip(), QStringLiteral("Alpha"));
        QCOMPARE(disc->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(disc->data(SongDisc::FileNameKey).toString(), rig.plot.songs().at(0)->fileName());
        QCOMPARE(disc->data(SongDisc::PositionKey).toPoint(), QPoint(96, 46));
        QCOMPARE(disc->data(SongDisc::IndexKey).toInt(), 0);
        QCOMPARE(rig.plot.discOf(1)->data(SongDisc::IndexKey).toInt(), 1);
        auto* ellipse = qgraphicsitem_cast<QGraphicsEllipseItem*>(disc);
        QVERIFY(ellipse);
        QCOMPARE(ellipse->rect(), QRectF(0, 0, 8, 8));
        // Comparing the hue alone leaves saturation and lightness free. Positive valence with
        // negative arousal is the blue quarter of the plane.
        QCOMPARE(ellipse->brush().color().hslHue(), QColor(Qt::blue).hslHue());

        // The same list again keeps one disc per song.
        rig.list.notifyMusicListers();
        rig.list.notifyMusicListers();
        QCOMPARE(rig.plot.songs().size(), 2);
        QCOMPARE(rig.plot.planeScene()->songItems().size(), 2);
    }

    // Discs are reused from update to update; each must be its song's.
    void theDiscsFollowEveryUpdate()
    {
        // Neighbouring songs lie 0.15 apart in valence and 0.13 in arousal, which is 30 and 26
        // scene units. The 8-wide discs therefore never overlap, and the lookup by centre point in
        // check() has a single answer.
        ThayerPlotRig rig;
        for (int i = 0; i < 12; ++i)
            rig.add(QStringLiteral("s%1").arg(i), -0.9 + 0.15 * i, 0.8 - 0.13 * i, i + 1);
        rig.announce();
        const std::array<QColor, 4> colours{QColor(Qt::red), QColor(Qt::yellow),
                                            QColor(Qt::green), QColor(Qt::blue)};
        // Compares the whole plane with the plot's current song list and can be run after any
        // change to it. For an empty list it still demands that no song disc is visible.
        auto check = [&] {
            const MusicInfoList& songs = rig.plot.songs();
            int discs = 0;
            // Goes through every item of the scene rather than the plot's own bookkeeping, so a
            // disc left visible from a longer list is counted and breaks the comparison. Hidden
            // spare discs are allowed.
            for (QGraphicsItem* item : rig.plot.planeScene()->items())
                discs += SongDisc::isSong(item) && item->isVisible() ? 1 : 0;
            QCOMPARE(discs, songs.size());
            for (int i = 0; i < songs.size(); ++i) {
                const MusicInfo* mi = songs.at(i);
                auto* disc = qgraphicsitem_cast<QGraphicsEllipseItem*>(rig.plot.discOf(i));
                QVERIFY(disc);
                QCOMPARE(disc->pos(), AVPlaneGeometry::discPosition(mi->valence(), mi->arousal()));
                QCOMPARE(disc->brush().color(),
                         AVPlaneGeometry::discColor(colours, mi->valence(), mi->arousal()));
                QCOMPARE(disc->toolTip(), mi->title());
                QCOMPARE(disc->data(SongDisc::FileNameKey).toString(), mi->fileName());
                // The index stored on the disc must match the present list, not the one the disc
                // was first made for; an old index would lead from a disc to the wrong song.
                QCOMPARE(SongDisc::index(disc), i);
                QVERIFY(disc->isVisible());
                QCOMPARE(rig.plot.planeScene()->songAt(disc->sceneBoundingRect().center()), disc);
            }
        };
        check();
        // The arguments are arousal first, then valence, the reverse of rig.add(). At the origin
        // the order makes no difference.
        rig.list.filterByProximityToPoint(0.0, 0.0);
        QVERIFY(rig.plot.songs().size() < 12);
        check();
        rig.list.updateFilder(QStringLiteral("s1"));
        check();
        // An empty text ends the text filter and clearAllFilters() the rest. The growth back to
        // twelve songs checks that discs given up by the shorter lists are set up anew.
        rig.list.updateFilder(QString());
        rig.list.clearAllFilters();
        QCOMPARE(rig.plot.songs().size(), 12);
        check();
    }

    void aClickOnADiscSelectsItsSong()
    {
        ThayerPlotRig rig;
        rig.add(QStringLiteral("Alpha"), 0.5, 0.5, 1);
        // The id does not fit into 16 bits, so the comparison of selectedSongId() below also shows
        // that it comes through the scene at full width.
        MusicInfo* beta = rig.add(QStringLiteral("Beta"), -0.4, -0.3, 70000);
        rig.announce();
        QSignalSpy clicked(&rig.plot, &ThayerPlot::musicSingleClicked);
        QTest::mouseClick(rig.viewport(), Qt::LeftButton, {}, rig.pixelOf(beta));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(songIn(clicked.first().first()), beta);
        QCOMPARE(rig.plot.planeScene()->selectedSongId(), 70000);

        // No disc lies near (150, -150): Alpha is centred on (100, -100) and Beta on (-80, 60). A
        // click on the bare plane must not report a song, so the count stays at one.
        QTest::mouseClick(rig.viewport(), Qt::LeftButton, {}, rig.pixelOf(QPointF(150, -150)));
        QCOMPARE(clicked.count(), 1);
    }

    void aDoubleClickOpensTheSong()
    {
        ThayerPlotRig rig;
        rig.add(QStringLiteral("Alpha"), 0.5, 0.5, 1);
        MusicInfo* beta = rig.add(QStringLiteral("Beta"), -0.4, -0.3, 70001);
        rig.announce();
        QSignalSpy selected(&rig.plot, &ThayerPlot::musicSelected);
        QSignalSpy doubleClicked(&rig.plot, &ThayerPlot::musicDoubleClicked);
        QTest::mouseDClick(rig.viewport(), Qt::LeftButton, {}, rig.pixelOf(beta));
        // One double click must give exactly one of each signal. musicSelected carries the song's
        // id, while musicDoubleClicked carries the song itself.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toInt(), 70001);
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(songIn(doubleClicked.first().first()), beta);
    }

    void selectMusicRingsThatSongsDisc()
    {
        ThayerPlotRig rig;
        MusicInfo* alpha = rig.add(QStringLiteral("Alpha"), 0.2, 0.2, 1);
        // Beta lies exactly on Alpha: the ring must still name Alpha.
        rig.add(QStringLiteral("Beta"), 0.2, 0.2, 2);
        MusicInfo* gamma = rig.add(QStringLiteral("Gamma"), -0.2, 0.2, 3);
        rig.announce();
        rig.plot.selectMusic(alpha);
        // Both discs cover the same spot, so looking the song up by position could return Beta's.
        // Comparing with discOf(0) and id 1 shows that the selection goes by the song.
        QCOMPARE(rig.plot.planeScene()->selectedSongItem(), rig.plot.discOf(0));
        QCOMPARE(rig.plot.planeScene()->selectedSongId(), 1);
        rig.plot.selectMusic(gamma);
        QCOMPARE(rig.plot.planeScene()->selectedSongId(), 3);

        // The ring follows its song through an update, and goes with it.
        rig.list.filterByProximityToPoint(0.2, -0.2);
        QCOMPARE(rig.plot.songs().indexOf(gamma), 0);
        QCOMPARE(rig.plot.planeScene()->selectedSongItem(), rig.plot.discOf(0));
        // Around Alpha's place Gamma is 0.4 away in valence and drops out of the list. The ring
        // must vanish rather than stay on a disc that now belongs to another song.
        rig.list.filterByProximityToPoint(0.2, 0.2);
        QVERIFY(!rig.plot.songs().contains(gamma));
        QVERIFY(!rig.plot.planeScene()->selectionRing());

        // A song the plane does not show selects nothing.
        rig.plot.selectMusic(alpha);
        // Alpha is selected first so that there is a ring to lose: choosing a song that is not
        // shown has to clear the old selection, not merely leave it alone.
        rig.plot.selectMusic(gamma);
        QVERIFY(!rig.plot.planeScene()->selectionRing());
    }

    void aDrawnPathGivesAPathPlaylistInPathOrder_data()
    {
        QTest::addColumn<bool>("leftToRight");
        QTest::newRow("left to right") << true;
        QTest::newRow("right to left") << false;
    }

    // Runs once for each row of the data method above, with the same songs and the same line. Only
    // the direction differs, and with it the expected order.
    void aDrawnPathGivesAPathPlaylistInPathOrder()
    {
        QFETCH(bool, leftToRight);
        ThayerPlotRig rig;
        // Five songs along the valence axis, in scrambled library order.
        const double valences[] = {0.4, -0.8, 0.0, 0.8, -0.4};
        // Titles are made from the valence, for example "v-0.8" and "v0", so the expected order
        // can be read from the names. Arousal 0.05 puts the centres at scene y -10, the height at
        // which the path is drawn.
        for (int i = 0; i < 5; ++i)
            rig.add(QStringLiteral("v%1").arg(valences[i]), valences[i], 0.05, i + 1);
        // Lies at scene y 180, far below the path, and must stay out of the playlist.
        rig.add(QStringLiteral("far"), 0.0, -0.9, 99);
        rig.announce();
        rig.plot.setNToElected(5);
        QSignalSpy requested(&rig.plot, &ThayerPlot::requestForPlaylistByPath);

        // From beyond the first song to beyond the last, so no press is on a disc.
        const QPoint left = rig.pixelOf(QPointF(-190, -10));
        const QPoint right = rig.pixelOf(QPointF(190, -10));
        rig.drag(leftToRight ? left : right, leftToRight ? right : left, 16);

        QCOMPARE(rig.plot.planeScene()->electedPointMarkers().size(), 5);
        QCOMPARE(requested.count(), 1);
        // The signal carries plane values, not scene coordinates: scene y -10 arrives as 0.05. The
        // tolerance of 0.01 is two scene units and absorbs the rounding to whole pixels.
        const QList<QPointF> path = requested.first().first().value<QList<QPointF>>();
        QCOMPARE(path.size(), 5);
        for (const QPointF& p : path)
            QVERIFY(std::abs(p.y() - 0.05) < 0.01);
        QStringList expected = words("v-0.8|v-0.4|v0|v0.4|v0.8");
        // The playlist follows the direction of drawing, so the same five songs come back
        // reversed.
        if (!leftToRight)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(titles(rig.plot.songs()), expected);
        // The markers stay on the plane with the playlist.
        QCOMPARE(rig.plot.planeScene()->electedPointMarkers().size(), 5);
    }

    void aLockedDragMovesNothing()
    {
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.3, 0.3, 1);
        rig.announce();
        QSignalSpy changed(&rig.plot, &ThayerPlot::musicClassificationChanged);
        // The drag starts on the disc itself with the lock still on, as it is in a new plot.
        // Without the lock the drop would move the song to about -0.5 in both values.
        rig.drag(rig.pixelOf(mi), rig.pixelOf(QPointF(-100, 100)));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(mi->valence(), 0.3);
        QCOMPARE(mi->arousal(), 0.3);
        QCOMPARE(rig.plot.discOf(0)->pos(), AVPlaneGeometry::discPosition(0.3, 0.3));
        // The data source records a "persist" entry with the song's title for each store, so a
        // missing entry means that nothing was written.
        QVERIFY(!rig.source->calls.contains(QStringLiteral("persist Alpha")));
    }

    void anUnlockedDropReclassifiesAndPersists_data()
    {
        QTest::addColumn<QPointF>("drop");
        QTest::addColumn<double>("valence");
        QTest::addColumn<double>("arousal");
        // A drop point stands for the disc's top left corner, so 4 is added to each coordinate
        // before dividing by 200: (-104, 46) gives -100 / 200 = -0.5 and -50 / 200 = -0.25.
        QTest::newRow("inside") << QPointF(-104, 46) << -0.5 << -0.25;
        // Each coordinate is clamped by itself: 264 / 200 = 1.32 becomes 1.0, while the arousal of
        // 40 / 200 = 0.2 is kept.
        QTest::newRow("beyond the right edge") << QPointF(260, -44) << 1.0 << 0.2;
        QTest::newRow("beyond the top edge") << QPointF(36, -250) << 0.2 << 1.0;
        QTest::newRow("beyond the left edge") << QPointF(-270, 56) << -1.0 << -0.3;
        QTest::newRow("beyond the bottom edge") << QPointF(96, 240) << 0.5 << -1.0;
        QTest::newRow("beyond a corner") << QPointF(-280, -280) << -1.0 << 1.0;
    }

    void anUnlockedDropReclassifiesAndPersists()
    {
        QFETCH(QPointF, drop);
        QFETCH(double, valence);
        QFETCH(double, arousal);
        ThayerPlotRig rig;
        rig.add(QStringLiteral("Other"), -0.9, -0.9, 1);
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.1, 0.1, 70002);
        rig.announce();
        // Unlocks through the button, as a user would, so the test also covers the way from the
        // button to the scene.
        QTest::mouseClick(buttonWithToolTip(rig.plot, QStringLiteral(
                                                          "Locks/Unlocks song drag and drop in the AV plane")),
                          Qt::LeftButton);
        QVERIFY(!rig.plot.planeScene()->isDragLocked());
        QSignalSpy changed(&rig.plot, &ThayerPlot::musicClassificationChanged);

        const QPoint to = rig.pixelOf(drop);
        rig.drag(rig.pixelOf(mi), to);
        // Rounding to a whole pixel shifts the drop a little. Mapping the pixel back gives the
        // point really released at, from which the exact values follow; the rounded table values
        // are good only to within 0.02.
        const QPointF released = rig.plot.planeView()->mapToScene(to);
        const QPointF expected = AVPlaneGeometry::sceneToAV(released);
        QVERIFY(std::abs(expected.x() - valence) < 0.02);
        QVERIFY(std::abs(expected.y() - arousal) < 0.02);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(songIn(changed.first().first()), mi);
        QCOMPARE(mi->valence(), expected.x());
        QCOMPARE(mi->arousal(), expected.y());
        QVERIFY(mi->valence() >= -1.0 && mi->valence() <= 1.0);
        QVERIFY(mi->arousal() >= -1.0 && mi->arousal() <= 1.0);
        // Predicted values stay; the controller stored the new ones.
        QCOMPARE(mi->predictedValence(), 0.1);
        // Exactly one store per drop: the moves on the way must not write to the library.
        QCOMPARE(rig.source->calls.count(QStringLiteral("persist Alpha")), 1);

        // The disc lies at the clamped value, coloured for it, with the ring round it.
        const int at = rig.plot.songs().indexOf(mi);
        QGraphicsItem* disc = rig.plot.discOf(at);
        // For a drop beyond the edge the disc has to come back to the clamped place and not stay
        // where the pointer let go. The tiny tolerance allows for floating-point rounding.
        QVERIFY(QLineF(disc->pos(), AVPlaneGeometry::discPosition(mi->valence(), mi->arousal()))
                    .length() < 1e-9);
        QCOMPARE(static_cast<QGraphicsEllipseItem*>(disc)->brush().color(),
                 AVPlaneGeometry::discColor({QColor(Qt::red), QColor(Qt::yellow),
                                             QColor(Qt::green), QColor(Qt::blue)},
                                            mi->valence(), mi->arousal()));
        // No click was made on the song. The drop itself selects it, and the selection must
        // survive the list update that the new values may cause.
        QCOMPARE(rig.plot.planeScene()->selectedSongItem(), disc);
        QCOMPARE(rig.plot.planeScene()->selectedSongId(), 70002);
        QCOMPARE(rig.plot.planeScene()->songItems().size(), 2);
    }

    void anUpdateDuringADragWaitsForTheRelease()
    {
        ThayerPlotRig rig;
        MusicInfo* held = rig.add(QStringLiteral("Held"), 0.1, 0.1, 1);
        MusicInfo* gone = rig.add(QStringLiteral("Gone"), -0.5, 0.5, 2);
        rig.announce();
        rig.plot.planeScene()->setDragLocked(false);
        const QPoint to = rig.pixelOf(QPointF(100, -100));
        // Press, move and release are sent separately here so that a list update can fall between
        // them, while the scene still holds the disc.
        rig.press(rig.pixelOf(held));
        rig.moveTo(rig.pixelOf(QPointF(50, -50)));
        // The data source drops a song while the other is held.
        rig.source->removeSongs({gone});
        rig.add(QStringLiteral("New"), -0.2, -0.2, 3);
        rig.announce();
        // The list before the update (Held, Gone) and the one after it (Held, New) both have two
        // songs. These counts show that no disc is lost or doubled during the drag; the titles
        // after the release tell which list is shown.
        QCOMPARE(rig.plot.songs().size(), 2);
        QCOMPARE(rig.plot.planeScene()->songItems().size(), 2);
        rig.moveTo(to);
        rig.release(to);
        // The release shows the last list: the removed record is no longer touched.
        QCOMPARE(titles(rig.plot.songs()), words("Held|New"));
        QCOMPARE(rig.plot.planeScene()->songItems().size(), 2);
        // The drop at (100, -100) is again the disc's corner: 104 / 200 = 0.52 for valence and 96
        // / 200 = 0.48 for arousal.
        QVERIFY(std::abs(held->valence() - 0.52) < 0.02);
        QVERIFY(std::abs(held->arousal() - 0.48) < 0.02);
        // The release both ends the drag and brings in the waiting list, yet the new values may be
        // stored only once.
        QCOMPARE(rig.source->calls.count(QStringLiteral("persist Held")), 1);
        QCOMPARE(rig.plot.discOf(0)->pos(),
                 AVPlaneGeometry::discPosition(held->valence(), held->arousal()));
    }

    void zoomingInThreeTimesKeepsTheDiscsScreenSize()
    {
        ThayerPlotRig rig;
        // Close to the middle of the plane, so the disc stays in view when zoomed in: its centre
        // at (8, -8) moves to only about 12 pixels from the middle at the third step.
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.04, 0.04, 1);
        rig.announce();
        const QColor colour =
            static_cast<QGraphicsEllipseItem*>(rig.plot.discOf(0))->brush().color();
        const int before = discPixels(rig, rig.pixelOf(mi), colour);
        // A disc 8 wide covers about 50 logical pixels. Requiring more than 20 makes sure that the
        // colour was found at all, since zero before and zero after would otherwise count as
        // equal.
        QVERIFY(before > 20);
        QPushButton* zoomIn = buttonWithToolTip(rig.plot, QStringLiteral("Zooms in."));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(zoomIn, Qt::LeftButton);
        const double expected = 1.15 * 1.15 * 1.15;
        QVERIFY(std::abs(rig.plot.planeScene()->zoomLevel() - expected) < 1e-12);
        QVERIFY(std::abs(rig.plot.planeView()->transform().m11() - expected) < 1e-12);
        const int after = discPixels(rig, rig.pixelOf(mi), colour);
        // A fifth leaves room for edge pixels falling differently. A disc that grew with the zoom
        // would cover about 1.52 squared, or 2.3 times the area, and fail clearly.
        QVERIFY2(std::abs(after - before) <= before / 5,
                 qPrintable(QStringLiteral("%1 pixels became %2").arg(before).arg(after)));

        // An update keeps the zoom, and the new discs have the same size.
        rig.list.notifyMusicListers();
        QVERIFY(std::abs(rig.plot.planeView()->transform().m11() - expected) < 1e-12);
        QVERIFY(std::abs(discPixels(rig, rig.pixelOf(mi), colour) - before) <= before / 5);

        QTest::mouseClick(buttonWithToolTip(rig.plot, QStringLiteral("Zooms out.")),
                          Qt::LeftButton);
        // One step out undoes one step in: from 1.15 cubed back to 1.15 squared.
        QVERIFY(std::abs(rig.plot.planeScene()->zoomLevel() - 1.15 * 1.15) < 1e-12);
        rig.plot.reset_zoom();
        QVERIFY(std::abs(rig.plot.planeScene()->zoomLevel() - 1.0) < 1e-12);
    }

    void escapeEndsTheBoxZoom()
    {
        ThayerPlotRig rig;
        QTest::mouseClick(buttonWithToolTip(rig.plot, QStringLiteral(
                                                          "Activates box zoom.\nPress Esc to disable.")),
                          Qt::LeftButton);
        // Confirms that the mode is on first, so that finding it off after Esc means something.
        QVERIFY(rig.plot.planeScene()->isBoxZoomActive());
        rig.plot.planeView()->setFocus();
        QTest::keyClick(rig.plot.planeView(), Qt::Key_Escape);
        QVERIFY(!rig.plot.planeScene()->isBoxZoomActive());
    }

    void aBoxZoomSurvivesUpdates()
    {
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.7, 0.7, 1);
        rig.announce();
        rig.plot.activate_box_zoom();
        // Pressing and releasing on the same pixel draws no box. In this mode it still zooms in,
        // to the level of 3.45 checked below.
        rig.press(rig.pixelOf(mi));
        rig.release(rig.pixelOf(mi));
        QGraphicsView* view = rig.plot.planeView();
        // The scene point in the middle of the viewport is noted before the update. Comparing it
        // afterwards shows that a new list neither scrolls nor recentres the view.
        const QPointF shown = view->mapToScene(view->viewport()->rect().center());
        rig.list.notifyMusicListers();
        QVERIFY(std::abs(rig.plot.planeScene()->zoomLevel() - 3.45) < 1e-12);
        QCOMPARE(view->mapToScene(view->viewport()->rect().center()), shown);

        // Resetting comes back to zoom 1 itself, discs at their first size.
        rig.plot.reset_zoom();
        // Stepping out could not reach 1 from here, because 3.45 is no power of 1.15: eight steps
        // make about 3.06 and nine about 3.52. Zoom level, view transform and disc scale must
        // agree after the reset.
        QVERIFY(std::abs(rig.plot.planeScene()->zoomLevel() - 1.0) < 1e-12);
        QVERIFY(std::abs(view->transform().m11() - 1.0) < 1e-12);
        QVERIFY(std::abs(rig.plot.discOf(0)->scale() - 1.0) < 1e-12);
    }

    void contextMenuEntries_data()
    {
        QTest::addColumn<bool>("onSong");
        QTest::addColumn<QStringList>("expected");
        // Each entry is a label and its status tip, joined as entries() does it. The order counts
        // too.
        QTest::newRow("on a song")
            << true
            << words("Get Playlist : Get a playlist close to this music|"
                     "Reset Classification : Reset the classification of this song|"
                     "Show mood tracking : Show the mood tracking visualization of this song");
        QTest::newRow("on empty plane")
            << false << words("Get Playlist : Get a playlist close to this point");
    }

    void contextMenuEntries()
    {
        QFETCH(bool, onSong);
        QFETCH(QStringList, expected);
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), -0.3, 0.6, 1);
        rig.announce();
        // The empty spot is far from Alpha, whose disc is centred on (-60, -120), so the menu for
        // the plane and not the one for a song must open.
        const QPoint at = onSong ? rig.pixelOf(mi) : rig.pixelOf(QPointF(120, 120));
        QStringList shown;
        whileMenuIsOpen([&] { QTest::mouseClick(rig.viewport(), Qt::RightButton, {}, at); },
                        [&](QMenu* menu) { shown = entries(menu); });
        QCOMPARE(shown, expected);
    }

    void playlistCloseToASongAsksByIdThenByPoint()
    {
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), -0.3, 0.6, 70003);
        rig.add(QStringLiteral("Near"), -0.35, 0.55, 2);
        rig.add(QStringLiteral("Far"), 0.8, -0.8, 3);
        rig.announce();
        QStringList order;
        // Both handlers append to one list, which keeps the order between the two signals; a
        // separate spy for each would show only that both came.
        connect(&rig.plot, &ThayerPlot::requestForPlaylistById, this,
                [&](int id) { order << QStringLiteral("id %1").arg(id); });
        connect(&rig.plot, &ThayerPlot::requestForPlaylistByPoint, this, [&](qreal ar, qreal va) {
            order << QStringLiteral("point %1 %2").arg(ar).arg(va);
        });
        whileMenuIsOpen(
            [&] { QTest::mouseClick(rig.viewport(), Qt::RightButton, {}, rig.pixelOf(mi)); },
            [&](QMenu* menu) { entry(menu, QStringLiteral("Get Playlist"))->trigger(); });
        // The id request comes first. The point request passes arousal before valence, so the song
        // at valence -0.3 and arousal 0.6 reads "0.6 -0.3".
        QCOMPARE(order, words("id 70003|point 0.6 -0.3"));
        QCOMPARE(titles(rig.plot.songs()), words("Alpha|Near"));
    }

    void playlistCloseToAPointAsksForThePointUnderThePointer()
    {
        ThayerPlotRig rig;
        rig.add(QStringLiteral("Alpha"), 0.5, 0.5, 1);
        rig.add(QStringLiteral("Beta"), -0.5, -0.5, 2);
        rig.announce();
        QSignalSpy requested(&rig.plot, &ThayerPlot::requestForPlaylistByPoint);
        const QPoint at = rig.pixelOf(QPointF(-90, 110));
        whileMenuIsOpen([&] { QTest::mouseClick(rig.viewport(), Qt::RightButton, {}, at); },
                        [&](QMenu* menu) { entry(menu, QStringLiteral("Get Playlist"))->trigger(); });
        QCOMPARE(requested.count(), 1);
        // Here the pointer itself is the point, with no shift for a disc's corner as there is in a
        // drop. Around (-90, 110) the request is about arousal -0.55 and valence -0.45, taken from
        // the pixel really clicked.
        const QPointF pointer = rig.plot.planeView()->mapToScene(at);
        QCOMPARE(requested.first().at(0).toDouble(), -pointer.y() / 200);
        QCOMPARE(requested.first().at(1).toDouble(), pointer.x() / 200);
        // Beta at (-0.5, -0.5) is close to the point. Alpha is about one unit away on both axes
        // and drops out.
        QCOMPARE(titles(rig.plot.songs()), words("Beta"));
    }

    void resetClassificationGoesThroughTheController()
    {
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), -0.3, 0.6, 1);
        // Moves the song away from the values it was added with, which remain its predicted ones.
        // Without this the reset would have nothing to change and the test would prove nothing.
        mi->setValence(0.2);
        mi->setArousal(-0.1);
        rig.announce();
        QSignalSpy reset(&rig.plot, &ThayerPlot::resetClassificationOf);
        whileMenuIsOpen(
            [&] { QTest::mouseClick(rig.viewport(), Qt::RightButton, {}, rig.pixelOf(mi)); },
            [&](QMenu* menu) { entry(menu, QStringLiteral("Reset Classification"))->trigger(); });
        QCOMPARE(reset.count(), 1);
        QCOMPARE(mi->valence(), -0.3);
        QCOMPARE(mi->arousal(), 0.6);
        // The reset is stored as a drop is, exactly once, and the disc goes back to the place of
        // the predicted values.
        QCOMPARE(rig.source->calls.count(QStringLiteral("persist Alpha")), 1);
        QCOMPARE(rig.plot.discOf(0)->pos(), AVPlaneGeometry::discPosition(-0.3, 0.6));
    }

    void moodTrackingShowsTheSongsImage_data()
    {
        QTest::addColumn<bool>("imageExists");
        QTest::newRow("own image") << true;
        QTest::newRow("default image") << false;
    }

    void moodTrackingShowsTheSongsImage()
    {
        QFETCH(bool, imageExists);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // The window's image paths are relative, so the temporary directory is made the current
        // one. This must happen before the window is opened.
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(QDir().mkpath(QStringLiteral("resources/moodtrack")));
        // The two images differ in width, 431 against 300, so the pixmap tells which file was
        // loaded. Their contents do not matter and are left unfilled.
        QImage(431, 141, QImage::Format_ARGB32).save(QStringLiteral("resources/moodtrack/default.PNG"));
        if (imageExists)
            QImage(300, 100, QImage::Format_ARGB32).save(QStringLiteral("resources/moodtrack/70004.PNG"));
        {
            // The rig lives in an inner block so that the plot is gone before the working
            // directory is switched back and the temporary one is removed.
            ThayerPlotRig rig;
            MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.3, 0.3, 70004);
            rig.announce();
            whileMenuIsOpen(
                [&] { QTest::mouseClick(rig.viewport(), Qt::RightButton, {}, rig.pixelOf(mi)); },
                [&](QMenu* menu) { entry(menu, QStringLiteral("Show mood tracking"))->trigger(); });
            MoodTrackWindow* window = nullptr;
            // The window is found among the application's top-level widgets by its type.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<MoodTrackWindow*>(w))
                    window = found;
            }
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QCOMPARE(window->imagePath(), imageExists
                                              ? QStringLiteral("resources/moodtrack/70004.PNG")
                                              : QStringLiteral("resources/moodtrack/default.PNG"));
            QCOMPARE(window->pixmap(Qt::ReturnByValue).width(), imageExists ? 300 : 431);
            // Closing the window frees it.
            QPointer<MoodTrackWindow> guard(window);
            window->close();
            // A window freed on closing is deleted through the event loop, so the check has to
            // wait for it rather than look at once.
            QTRY_VERIFY(guard.isNull());
        }
        QDir::setCurrent(previous);
    }

    // A tracking window left open neither outlives the plot nor keeps the
    // program running once the main window has closed.
    void moodTrackingWindowGoesWithThePlot()
    {
        // Declared outside the block so that it can still be read after the rig is destroyed;
        // QPointer turns null when its object is deleted.
        QPointer<MoodTrackWindow> guard;
        {
            ThayerPlotRig rig;
            MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.3, 0.3, 70005);
            rig.announce();
            whileMenuIsOpen(
                [&] { QTest::mouseClick(rig.viewport(), Qt::RightButton, {}, rig.pixelOf(mi)); },
                [&](QMenu* menu) { entry(menu, QStringLiteral("Show mood tracking"))->trigger(); });
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<MoodTrackWindow*>(w))
                    guard = found;
            }
            QVERIFY(guard);
            // The window's lifetime is tied to the plot, yet it must be a window of its own and
            // not be laid inside the plot.
            QVERIFY(guard->isWindow());
            QVERIFY(!guard->testAttribute(Qt::WA_QuitOnClose));
        }
        // No event loop runs between the end of the block and this line, so the plot's destruction
        // has to delete the window directly.
        QVERIFY(guard.isNull());
    }

    void theClearButtonClearsTheSelection()
    {
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Alpha"), 0.3, 0.3, 1);
        rig.add(QStringLiteral("Far"), -0.8, -0.8, 2);
        rig.announce();
        // A path near Alpha only: the playlist holds Alpha alone.
        rig.drag(rig.pixelOf(QPointF(-20, -60)), rig.pixelOf(QPointF(140, -60)));
        QCOMPARE(titles(rig.plot.songs()), words("Alpha"));
        QTest::mouseClick(rig.viewport(), Qt::LeftButton, {}, rig.pixelOf(mi));
        QVERIFY(rig.plot.planeScene()->selectionRing());
        // The test sets no number of points, so this is the number a new plot starts with.
        QCOMPARE(rig.plot.planeScene()->electedPointMarkers().size(), 20);

        QSignalSpy cleared(&rig.plot, &ThayerPlot::clearSelection);
        QTest::mouseClick(buttonWithToolTip(rig.plot, QStringLiteral("Clear Selection")),
                          Qt::LeftButton);
        QCOMPARE(cleared.count(), 1);
        QVERIFY(rig.plot.planeScene()->electedPointMarkers().isEmpty());
        QVERIFY(!rig.plot.planeScene()->selectionRing());
        // Clearing also lifts the playlist that the path made, so Far is shown again beside Alpha.
        QCOMPARE(titles(rig.plot.songs()), words("Alpha|Far"));
    }

    void theLockButtonSwitchesDragAndItsIcon()
    {
        ThayerPlotRig rig;
        QPushButton* lock = buttonWithToolTip(
            rig.plot, QStringLiteral("Locks/Unlocks song drag and drop in the AV plane"));
        QVERIFY(lock->isCheckable());
        QVERIFY(lock->isChecked());
        QVERIFY(rig.plot.planeScene()->isDragLocked());
        // QIcon has no comparison of its own, so the icons are drawn at 32 pixels and compared as
        // images.
        const QImage closed = lock->icon().pixmap(32).toImage();
        QTest::mouseClick(lock, Qt::LeftButton);
        QVERIFY(!rig.plot.planeScene()->isDragLocked());
        QVERIFY(lock->icon().pixmap(32).toImage() != closed);
        QTest::mouseClick(lock, Qt::LeftButton);
        QVERIFY(rig.plot.planeScene()->isDragLocked());
        // Going back to the very same picture shows that the icon follows the state of the lock
        // and not the number of clicks.
        QCOMPARE(lock->icon().pixmap(32).toImage(), closed);
    }

    void buttonsNameWhatTheyDoAndStaySharp()
    {
        ThayerPlotRig rig;
        // Listed from left to right as the buttons stand in the plot; the loop relies on this
        // order.
        const QStringList tips = {QStringLiteral("Clear Selection"), QStringLiteral("Zooms in."),
                                  QStringLiteral("Zooms out."),
                                  QStringLiteral("Activates box zoom.\nPress Esc to disable."),
                                  QStringLiteral("Locks/Unlocks song drag and drop in the AV plane")};
        int previousX = -1;
        for (const QString& tip : tips) {
            QPushButton* button = buttonWithToolTip(rig.plot, tip);
            QVERIFY2(button, qPrintable(tip));
            // Without a text on the button, the tooltip is what names it to the user.
            QVERIFY(button->text().isEmpty());
            QCOMPARE(button->maximumSize(), QSize(35, 30));
            // Each button must lie to the right of the one before. Starting from -1 lets the first
            // one stand at 0.
            QVERIFY(button->x() > previousX);
            previousX = button->x();
            // Drawn from the SVG: a 64-pixel request gets 64 pixels, not a 32-pixel PNG.
            QCOMPARE(button->icon().pixmap(QSize(64, 64)).size(), QSize(64, 64));
        }
        QCOMPARE(rig.plot.minimumSize(), QSize(450, 470));
    }

    void aDiscsToolTipIsItsTitle()
    {
        ThayerPlotRig rig;
        MusicInfo* mi = rig.add(QStringLiteral("Dancing Queen"), 0.6, 0.7, 1);
        rig.announce();
        const QPoint at = rig.pixelOf(mi);
        // The help event is sent directly, which spares the wait for the hover delay. It needs the
        // position both in the viewport and on the screen.
        QHelpEvent help(QEvent::ToolTip, at, rig.viewport()->mapToGlobal(at));
        QApplication::sendEvent(rig.viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Dancing Queen"));
        // The tip is shared by the whole application and would otherwise remain up for the next
        // test.
        QToolTip::hideText();
    }

    void exportWritesTheImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QStringLiteral("plane.png") << QByteArray("png");
        QTest::newRow("jpeg by suffix") << QStringLiteral("plane.jpg") << QByteArray("jpeg");
        QTest::newRow("no suffix: PNG") << QStringLiteral("plane") << QByteArray("png");
    }

    void exportWritesTheImage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        ThayerPlotRig rig;
        rig.add(QStringLiteral("Red"), 0.5, 0.5, 1);
        rig.announce();
        const QString file = dir.filePath(name);
        QVERIFY(rig.plot.exportImageTo(file));
        QImageReader reader(file);
        // The file without a suffix gives no hint of its type, so the format has to be recognised
        // from the written bytes.
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        const qreal ratio = rig.plot.devicePixelRatioF();
        // The picture is as large as the viewport in device pixels, so a screen with a ratio of 2
        // gives twice the width and height.
        QCOMPARE(image.size(), rig.viewport()->size() * ratio);
        // The red disc is in the picture where the plane shows it.
        const QPoint centre = rig.plot.planeView()->mapFromScene(200 * 0.5, -200 * 0.5);
        const QColor pixel = image.pixelColor(centre * ratio);
        // The limits are wide because JPEG does not keep colours exactly and the disc's shade need
        // not be pure red. The background would not pass them unless it were clearly red as well.
        QVERIFY2(pixel.red() > 200 && pixel.green() < 200 && pixel.blue() < 200,
                 qPrintable(pixel.name()));

        // Saving into a directory that does not exist must be reported as false; a true result
        // here would hide a failed export from the user.
        QVERIFY(!rig.plot.exportImageTo(dir.filePath(QStringLiteral("missing/dir/plane.png"))));
    }

    void exportAsksForTheFile_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void exportAsksForTheFile()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        ThayerPlotRig rig;
        const QString file = dir.filePath(QStringLiteral("chosen.png"));
        QString caption;
        // Queued before exportImage(), which does not return until its dialog is closed. The timer
        // fires inside the dialog's own event loop and answers it there.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            if (accept) {
                dialog->selectFile(file);
                // accept() is protected in QFileDialog but public in QDialog. The call through the
                // base class is still virtual, so the file dialog's own version runs and takes the
                // selected file.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                dialog->reject();
            }
        });
        // Cancelling must return false and, as the last check shows, leave no file behind.
        QCOMPARE(rig.plot.exportImage(), accept);
        QCOMPARE(caption, QStringLiteral("Export Thayer Plot"));
        QCOMPARE(QFile::exists(file), accept);
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a source file needs
// its generated code in the same translation unit.
AFFECTUNE_WIDGET_TEST_MAIN(TestThayerPlot)
#include "tst_thayerplot.moc"
