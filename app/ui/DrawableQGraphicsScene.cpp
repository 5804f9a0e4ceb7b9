/*
 * Turns left-button gestures on the plane into selections, song moves and drawn paths, and reports
 * them by signals. A press on a disc selects it and may start a drag; a press elsewhere starts a
 * path, which the release samples into elected points with markers. In box zoom mode the press
 * zooms and the release ends the mode. Discs, ring and markers are scaled by 1 / zoom to keep
 * their size on screen, so a change of the view's scale has to be matched by applyZoomFactor().
 * Surplus discs are hidden and reused instead of deleted.
 */
#include "DrawableQGraphicsScene.h"

#include "SongDisc.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPen>
#include <QTimer>

namespace {

const double kBoxZoomFactor = 3.45;
// Extra width of the ring around a disc and side of a marker, in pixels.
const double kRingMargin = 6.0;
const double kMarkerSize = 6.0;
// Markers stay over the discs, the selected one (z 1) included, even when
// the discs are rebuilt after them.
const double kMarkerZ = 2.0;

// An exact match, so left together with another button does not count. buttons() gives the buttons
// held, which works for move events too.
bool leftButtonOnly(const QGraphicsSceneMouseEvent* event)
{
    return event->buttons() == Qt::LeftButton;
}

// Undoes the plane's scaling, assuming the origin is the rectangle's centre: in a 400 by 400 scene
// (100, -50) reads as valence 0.5 and arousal 0.25.
QString markerToolTip(int i, const QPointF& p, const QRectF& sceneRect)
{
    const double v = p.x() / (sceneRect.width() / 2.0);
    const double a = p.y() / (-sceneRect.height() / 2.0);
    return QStringLiteral("Elected point ") + QString::number(i) + QStringLiteral("\nValence: ") +
           QString::number(v, 'g', 6) + QStringLiteral("\nArousal: ") + QString::number(a, 'g', 6);
}

} // namespace

// Keeps the list itself, not a copy: songIdOf() looks songs up in it later, so it must stay alive
// as long as the scene is used.
DrawableQGraphicsScene::DrawableQGraphicsScene(qreal x, qreal y, qreal width, qreal height,
                                               QList<MusicInfo*>* list, bool hideSongsOnPress,
                                               QObject* parent)
    : QGraphicsScene(x, y, width, height, parent), musicList(list),
      hideSongsOnPress(hideSongsOnPress)
{
}

DrawableQGraphicsScene::~DrawableQGraphicsScene() = default;

QGraphicsItem* DrawableQGraphicsScene::songAt(const QPointF& p) const
{
    // Markers and the ring may lie over a disc; the song under them counts.
    const QList<QGraphicsItem*> hits =
        items(p, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    // Topmost first, so of overlapping discs the one the user sees is taken. The visibility test
    // keeps out the hidden spare discs.
    for (QGraphicsItem* item : hits) {
        if (item->isVisible() && SongDisc::isSong(item))
            return item;
    }
    return nullptr;
}

// A disc carries its position in the list, not the song's id, so the two must be kept in step.
// Without a list, or with a position outside it, the result is -1.
int DrawableQGraphicsScene::songIdOf(const QGraphicsItem* disc) const
{
    const int index = SongDisc::index(disc);
    if (!musicList || index < 0 || index >= musicList->size())
        return -1;
    return musicList->at(index)->id();
}

// The ring can outlive its disc: replaceSongItem() and truncateSongItems() clear selectedItem but
// leave the ring for keepSelectionOn(). Until then no song counts as selected.
int DrawableQGraphicsScene::selectedSongId() const
{
    return selectionCircle && selectedItem ? songIdOf(selectedItem) : -1;
}

// Emits nothing and does not look for an earlier ring: callers clear that first, or it would stay
// in the scene with nothing pointing to it. A disc 8 wide gets a ring 14 wide.
void DrawableQGraphicsScene::drawSelectionRing(QGraphicsItem* disc)
{
    const QRectF bounds = disc->boundingRect();
    const double w = bounds.width() + kRingMargin;
    const double h = bounds.height() + kRingMargin;
    // Centred on the disc and scaled about that centre, so it stays round it.
    selectionCircle = new QGraphicsEllipseItem(-w / 2.0, -h / 2.0, w, h);
    selectionCircle->setBrush(Qt::NoBrush);
    selectionCircle->setPos(disc->mapToScene(bounds.center()));
    selectionCircle->setScale(1.0 / zoom);
    addItem(selectionCircle);
    disc->setZValue(selectionCircle->zValue() + 1);
    selectedItem = disc;
}

// Signals only when there was a ring, so repeated calls stay silent.
void DrawableQGraphicsScene::clearSelectionCircleIfAny()
{
    if (!selectionCircle)
        return;
    delete selectionCircle;
    selectionCircle = nullptr;
    selectedItem = nullptr;
    emit lineIsDrawnORsongIsSelected(false);
}

void DrawableQGraphicsScene::selectSongAt(const QPointF& p)
{
    selectSongItem(songAt(p));
}

// The old selection goes first, so anything that is not a song disc of this scene leaves nothing
// selected.
void DrawableQGraphicsScene::selectSongItem(QGraphicsItem* disc)
{
    clearSelectionCircleIfAny();
    if (!SongDisc::isSong(disc) || disc->scene() != this)
        return;
    drawSelectionRing(disc);
    emit lineIsDrawnORsongIsSelected(true);
}

void DrawableQGraphicsScene::clearElectedPointsIfAny()
{
    qDeleteAll(electedPointItems);
    electedPointItems.clear();
}

// Forgets the gesture under way: the release that follows neither drops a song nor emits
// songReleased().
void DrawableQGraphicsScene::cancelPress()
{
    songPressed = false;
    songMoved = false;
    pressedItem = nullptr;
    drawing = false;
}

void DrawableQGraphicsScene::addSongItem(QGraphicsItem* disc)
{
    disc->setScale(1.0 / zoom);
    addItem(disc);
    songDiscs.append(disc);
}

// The replacement takes the old disc's slot, so the order of songDiscs is kept. If old is not in
// the list, nothing happens and the replacement stays with the caller.
void DrawableQGraphicsScene::replaceSongItem(QGraphicsItem* old, QGraphicsItem* replacement)
{
    const int at = songDiscs.indexOf(old);
    if (at < 0)
        return;
    replacement->setScale(1.0 / zoom);
    addItem(replacement);
    songDiscs[at] = replacement;
    // Cleared before the delete, so neither pointer is left dangling; the ring waits for
    // keepSelectionOn().
    if (selectedItem == old)
        selectedItem = nullptr;
    if (pressedItem == old)
        pressedItem = nullptr;
    delete old;
}

void DrawableQGraphicsScene::removeSongItems()
{
    truncateSongItems(0);
}

void DrawableQGraphicsScene::truncateSongItems(int n)
{
    // Removing thousands of items from the scene's index one by one takes
    // long (10,000 to a 20-song playlist: 150 ms); hidden, they wait for the
    // next refill instead.
    while (songDiscs.size() > qMax(n, 0)) {
        // Taken from the end and revived from the end: cutting five discs to three hides the
        // fifth, then the fourth, and the fourth comes back first.
        QGraphicsItem* disc = songDiscs.takeLast();
        if (disc == selectedItem)
            selectedItem = nullptr;
        if (disc == pressedItem)
            pressedItem = nullptr;
        disc->setVisible(false);
        spareDiscs.append(disc);
    }
}

// Null when there is no spare, and the caller has to create a disc. A revived one still has its
// old position and contents, which the caller must renew.
QGraphicsItem* DrawableQGraphicsScene::reviveSpareItem()
{
    if (spareDiscs.isEmpty())
        return nullptr;
    QGraphicsItem* disc = spareDiscs.takeLast();
    // applyZoomFactor() passes over the spares, so the scale may date from an earlier zoom.
    disc->setScale(1.0 / zoom);
    disc->setVisible(true);
    songDiscs.append(disc);
    return disc;
}

// Moves the existing ring to the disc that now stands for the selected song, without a signal;
// null ends the selection and does signal.
void DrawableQGraphicsScene::keepSelectionOn(QGraphicsItem* disc)
{
    if (!selectionCircle)
        return;
    if (!disc) {
        clearSelectionCircleIfAny();
        return;
    }
    selectionCircle->setPos(disc->mapToScene(disc->boundingRect().center()));
    disc->setZValue(selectionCircle->zValue() + 1);
    selectedItem = disc;
}

// f is relative to the present zoom: at zoom 2, a factor of 3.45 gives 6.9. The view itself is
// scaled by the caller, as zoomBoxAt() does.
void DrawableQGraphicsScene::applyZoomFactor(qreal f)
{
    zoom *= f;
    if (selectionCircle)
        selectionCircle->setScale(1.0 / zoom);
    for (QGraphicsEllipseItem* marker : qAsConst(electedPointItems))
        marker->setScale(marker->scale() / f);
    for (QGraphicsItem* disc : qAsConst(songDiscs))
        disc->setScale(disc->scale() / f);
}

void DrawableQGraphicsScene::activateBoxZoom()
{
    if (boxZoomActive)
        return;
    boxZoomActive = true;
    // Divided by the zoom to keep the square's size on screen. It sits at the origin until the
    // pointer moves, and its zero-width pen stays one pixel wide at any zoom.
    const double s = boxZoomSize / zoom;
    boxZoomRect = addRect(-s / 2.0, -s / 2.0, s, s, QPen(Qt::black, 0), Qt::NoBrush);
}

void DrawableQGraphicsScene::deactivateBoxZoom()
{
    if (!boxZoomActive)
        return;
    boxZoomActive = false;
    delete boxZoomRect;
    boxZoomRect = nullptr;
}

// Works on the first view and does nothing without one. The delayed centring is tied to that view,
// so it is dropped if the view is destroyed first.
void DrawableQGraphicsScene::zoomBoxAt(const QPointF& p)
{
    const QList<QGraphicsView*> shown = views();
    if (shown.isEmpty())
        return;
    QGraphicsView* view = shown.first();
    view->scale(kBoxZoomFactor, kBoxZoomFactor);
    view->centerOn(p);
    applyZoomFactor(kBoxZoomFactor);
    // Scroll bars that the zoom brings appear later and narrow the viewport;
    // centre again once they are there.
    QTimer::singleShot(0, view, [view, p] { view->centerOn(p); });
}

void DrawableQGraphicsScene::moveBoxZoomSquare(const QPointF& p)
{
    const double s = boxZoomSize / zoom;
    if (!boxZoomRect)
        boxZoomRect = addRect(QRectF(), QPen(Qt::black, 0), Qt::NoBrush);
    boxZoomRect->setRect(p.x() - s / 2.0, p.y() - s / 2.0, s, s);
}

void DrawableQGraphicsScene::startPath(const QPointF& p)
{
    // A path that has only its start has length 0, which is how the release tells a click from a
    // stroke.
    path = QPainterPath(p);
    removePathSegments();
    pathSegments.append(addPath(path, QPen(Qt::black, 0), Qt::NoBrush));
}

void DrawableQGraphicsScene::extendPath(const QPointF& p)
{
    path.lineTo(p);
    // One item redrawn with the whole path: a long drag stays cheap.
    if (pathSegments.isEmpty())
        pathSegments.append(addPath(path, QPen(Qt::black, 0), Qt::NoBrush));
    else
        pathSegments.last()->setPath(path);
}

// Spreads the points evenly along the path with both ends included: five points lie at 0, 0.25,
// 0.5, 0.75 and 1. A path without length gives the same point n times.
QList<QPointF> DrawableQGraphicsScene::samplePath() const
{
    QList<QPointF> points;
    const int n = nToElected;
    if (n <= 0)
        return points;
    if (path.length() == 0.0) {
        for (int k = 0; k < n; ++k)
            points.append(path.currentPosition());
        return points;
    }
    // Handled apart because the formula below would divide by n - 1 = 0.
    if (n == 1) {
        points.append(path.pointAtPercent(0.0));
        return points;
    }
    for (int k = 0; k < n; ++k)
        points.append(path.pointAtPercent(static_cast<double>(k) / (n - 1)));
    return points;
}

void DrawableQGraphicsScene::removePathSegments()
{
    qDeleteAll(pathSegments);
    pathSegments.clear();
}

// Adds to the markers already there; the old ones are removed when a press starts a new path.
void DrawableQGraphicsScene::addElectedMarkers()
{
    const QRectF area = sceneRect();
    for (int i = 0; i < electedPointPositions.size(); ++i) {
        const QPointF& p = electedPointPositions.at(i);
        // Centred on its point and a fixed size on screen.
        auto* marker = new QGraphicsEllipseItem(-kMarkerSize / 2.0, -kMarkerSize / 2.0,
                                                kMarkerSize, kMarkerSize);
        marker->setPen(QPen(Qt::black));
        marker->setBrush(QBrush(Qt::black, Qt::SolidPattern));
        marker->setPos(p);
        marker->setScale(1.0 / zoom);
        marker->setZValue(kMarkerZ);
        marker->setToolTip(markerToolTip(i, p, area));
        addItem(marker);
        electedPointItems.append(marker);
    }
}

void DrawableQGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!leftButtonOnly(event))
        return;
    const QPointF p = event->scenePos();
    event->accept();
    // Tested before the discs, so in this mode a press on a song zooms instead of selecting it.
    if (boxZoomActive) {
        zoomBoxAt(p);
        return;
    }
    clearSelectionCircleIfAny();
    drawing = true;
    songPressed = false;
    songMoved = false;
    if (QGraphicsItem* song = songAt(p)) {
        drawSelectionRing(song);
        drawing = false;
        songPressed = true;
        pressedItem = song;
        // Looked up now, so the drop reports the song that was pressed even if the list has
        // changed by then.
        pressedId = songIdOf(song);
        emit userSingleClickedAMusic();
        return;
    }
    // Reached only by a press beside the songs: selecting a song leaves the markers in place.
    clearElectedPointsIfAny();
    if (hideSongsOnPress) {
        for (QGraphicsItem* disc : qAsConst(songDiscs))
            disc->setVisible(false);
    }
    update(sceneRect());
    startPath(p);
}

void DrawableQGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragLocked && songPressed && leftButtonOnly(event) && pressedItem) {
        pressedItem->setPos(event->scenePos());
        songMoved = true;
        return;
    }
    const QPointF p = event->scenePos();
    // The square follows the pointer from the moment the mode is on.
    if (boxZoomActive) {
        event->accept();
        moveBoxZoomSquare(p);
        return;
    }
    // drawing stays set after a release, so the button test below is what keeps a hovering pointer
    // from extending the path.
    if (!drawing)
        return;
    event->accept();
    if (leftButtonOnly(event))
        extendPath(p);
}

void DrawableQGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (boxZoomActive) {
        deactivateBoxZoom();
        return;
    }
    // Measured before the path is reset. A click without movement gives false, so it leaves no
    // markers and sends no pathDrawn().
    const bool drawn = path.length() != 0.0;
    electedPointPositions = samplePath();
    removePathSegments();
    update(sceneRect());
    if (drawn) {
        addElectedMarkers();
        // A press on a song does not start a new path, so without this reset its release would
        // report the old stroke again. Positions and markers are ready before the signals go out.
        path = QPainterPath();
        emit pathDrawn();
        emit lineIsDrawnORsongIsSelected(true);
    }
    const bool wasPressed = songPressed;
    // Comes before the fields are cleared, since dropPressedSong() uses pressedItem and pressedId.
    if (!dragLocked && songPressed && songMoved && pressedItem)
        dropPressedSong(event->scenePos());
    songPressed = false;
    songMoved = false;
    pressedItem = nullptr;
    pressedId = -1;
    // Sent last, when the press state is already reset, so a receiver is free to rebuild the
    // discs.
    if (wasPressed)
        emit songReleased();
}

// Needs a pressed disc, which the caller has checked. The id and the scene point are passed on for
// the receiver to turn into new values.
void DrawableQGraphicsScene::dropPressedSong(const QPointF& p)
{
    pressedItem->setPos(p);
    emit musicElipsePosChanged(pressedId, p);
}

// Qt sends this in place of the second press, so the ring from the first click stays and no new
// press begins.
void DrawableQGraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* song = songAt(event->scenePos());
    if (!song)
        return;
    emit musicSelected(songIdOf(song));
    event->accept();
}
