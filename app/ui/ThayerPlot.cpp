/*
 * Keeps a song list and the discs of a graphics scene paired by index, and turns what the user
 * does to the discs into signals. A list enters through setMusicList(), which calls rebuild() at
 * once or, while a song is held, parks the list until the scene's songReleased signal runs
 * showPendingList(). Scene signals, buttons and menu actions end in slots that find the song
 * through songOf() or songWithId() and emit a request. Both ways of showing a list take listMutex,
 * and every zoom step goes through zoomBy(), so view and scene agree on the scale.
 */
#include "ThayerPlot.h"

#include "AVPlaneGeometry.h"
#include "DrawableQGraphicsScene.h"
#include "MoodTrackWindow.h"
#include "SvgIcon.h"
#include "SongDisc.h"

#include <QGuiApplication>
#include <QAction>
#include <QBrush>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kAxisColor(100, 100, 100);
const QColor kArrowPenColor(213, 213, 213);
const QColor kLabelColor(44, 44, 44);

} // namespace

ThayerPlot::ThayerPlot(bool hideSongsOnPress, QWidget* parent)
    : QWidget(parent), quadrantColors{QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green),
                                      QColor(Qt::blue)}
{
    const QRectF plane = AVPlaneGeometry::sceneRect();
    // The scene gets the address of songList, not a copy, so rebuild() assigns to that same member
    // rather than replacing it.
    scene = new DrawableQGraphicsScene(plane.x(), plane.y(), plane.width(), plane.height(),
                                       &songList, hideSongsOnPress, this);
    view = new QGraphicsView(scene, this);
    view->setRenderHint(QPainter::Antialiasing);
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    view->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
    // Without tracking, Qt sends move events only while a button is down. The setting is not
    // inherited by child widgets, so the plot, the view and the viewport each need it.
    setMouseTracking(true);
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    setMinimumSize(450, 470);
    // The three set-up calls need the scene and the view: the decorations go into the scene, and
    // setUpButtons() puts the view into the layout.
    addDecorations();
    setUpButtons();
    setUpActions();

    connect(scene, &DrawableQGraphicsScene::userSingleClickedAMusic, this,
            &ThayerPlot::musicSingleClickedInScene);
    connect(scene, &DrawableQGraphicsScene::musicSelected, this, &ThayerPlot::musicSelectedSlot);
    connect(scene, &DrawableQGraphicsScene::pathDrawn, this,
            &ThayerPlot::userMadeAPlaylistByPathRequest);
    connect(scene, &DrawableQGraphicsScene::musicElipsePosChanged, this,
            &ThayerPlot::userChangedMusicClassification);
    // This signal ends the wait that setMusicList() starts when a list arrives during a press.
    connect(scene, &DrawableQGraphicsScene::songReleased, this, &ThayerPlot::showPendingList);
}

ThayerPlot::~ThayerPlot() = default;

// Draws axes, arrow heads and labels from the width and height alone, which takes the plane to be
// centred on the origin. Scene y grows downwards, so -h / 2 is the top, where arousal is highest.
// With a height of 400 the vertical axis runs from 200 to -200 and its arrow tip lies at -208,
// outside the plane.
void ThayerPlot::addDecorations()
{
    const QRectF r = scene->sceneRect();
    const double h = r.height();
    const double w = r.width();
    // Cosmetic pens: the axes stay one pixel wide at any zoom.
    const QPen axisPen(kAxisColor, 0);
    scene->addLine(0, h / 2, 0, -h / 2, axisPen);
    scene->addLine(-w / 2, 0, w / 2, 0, axisPen);
    const QBrush arrowBrush(kAxisColor, Qt::SolidPattern);
    const QPen arrowPen(kArrowPenColor);
    scene->addPolygon(QPolygonF({QPointF(0, -h / 2 - 8), QPointF(4, -h / 2), QPointF(-4, -h / 2)}),
                      arrowPen, arrowBrush);
    scene->addPolygon(QPolygonF({QPointF(w / 2, -4), QPointF(w / 2, 4), QPointF(w / 2 + 8, 0)}),
                      arrowPen, arrowBrush);
    const QFont font(QStringLiteral("Segoe UI"), 9);
    QGraphicsTextItem* arousal = scene->addText(QStringLiteral("Arousal"), font);
    arousal->setDefaultTextColor(kLabelColor);
    // Above the plane's top edge and just right of the axis; the view's scene rectangle is widened
    // below to take this in.
    arousal->setPos(3, -h / 2 - 13);
    QGraphicsTextItem* valence = scene->addText(QStringLiteral("Valence"), font);
    valence->setDefaultTextColor(kLabelColor);
    valence->setPos(w / 2 - 37, 0);
    // The view centres the labels and arrow heads too, not only the plane, so
    // none of them is cut at the view's edge.
    view->setSceneRect(scene->itemsBoundingRect().united(r));
}

QPushButton* ThayerPlot::addButton(const QString& icon, const QString& toolTip)
{
    auto* button = new QPushButton(this);
    button->setIcon(SvgIcon::icon(icon));
    button->setToolTip(toolTip);
    button->setMaximumSize(35, 30);
    return button;
}

void ThayerPlot::setUpButtons()
{
    clearButton = addButton(QStringLiteral("trash"),
                            QStringLiteral("Clear Selection"));
    zoomInButton = addButton(QStringLiteral("magnifying_glass_plus"),
                             QStringLiteral("Zooms in."));
    zoomOutButton = addButton(QStringLiteral("magnifying_glass_less"),
                              QStringLiteral("Zooms out."));
    boxZoomButton = addButton(QStringLiteral("magnifying_glass_box"),
                              QStringLiteral("Activates box zoom.\nPress Esc to disable."));
    lockButton = addButton(QStringLiteral("lock_closed"),
                           QStringLiteral("Locks/Unlocks song drag and drop in the AV plane"));
    lockButton->setCheckable(true);
    // Checked before toggled is connected, so toogleDragAndDrop() does not run here. The button's
    // starting state and icon must therefore agree with the lock state the scene starts in.
    lockButton->setChecked(true);

    connect(clearButton, &QPushButton::clicked, this, &ThayerPlot::clearClicked);
    connect(zoomInButton, &QPushButton::released, this, &ThayerPlot::do_zoom_in);
    connect(zoomOutButton, &QPushButton::released, this, &ThayerPlot::do_zoom_out);
    connect(boxZoomButton, &QPushButton::released, this, &ThayerPlot::activate_box_zoom);
    connect(lockButton, &QPushButton::toggled, this, &ThayerPlot::toogleDragAndDrop);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {clearButton, zoomInButton, zoomOutButton, boxZoomButton, lockButton})
        buttons->addWidget(b);
    // The stretch takes up the spare width and keeps the buttons together at the left.
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
}

// Creates the menu actions once, owned by the plot; contextMenuEvent() only lends them to a
// short-lived menu. Two of them share the text "Get Playlist", which causes no confusion because
// one appears over a song and the other over empty ground.
void ThayerPlot::setUpActions()
{
    auto make = [this](const QString& text, const QString& tip, void (ThayerPlot::*slot)()) {
        auto* action = new QAction(text, this);
        action->setStatusTip(tip);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    playlistBySongAction = make(QStringLiteral("Get Playlist"),
                                QStringLiteral("Get a playlist close to this music"),
                                &ThayerPlot::getPlaylistById);
    playlistByPointAction = make(QStringLiteral("Get Playlist"),
                                 QStringLiteral("Get a playlist close to this point"),
                                 &ThayerPlot::getPlaylistByPoint);
    resetAction = make(QStringLiteral("Reset Classification"),
                       QStringLiteral("Reset the classification of this song"),
                       &ThayerPlot::resetClassificationOfSlot);
    moodTrackAction = make(QStringLiteral("Show mood tracking"),
                           QStringLiteral("Show the mood tracking visualization of this song"),
                           &ThayerPlot::showMoodtrack);
}

QPointF ThayerPlot::sceneToAV(const QPointF& p)
{
    return AVPlaneGeometry::sceneToAV(p);
}

// An index out of range gives null, so callers can pass the -1 of a failed indexOf() straight in.
QGraphicsItem* ThayerPlot::discOf(int i) const
{
    const QList<QGraphicsItem*>& discs = scene->songItems();
    return i >= 0 && i < discs.size() ? discs.at(i) : nullptr;
}

void ThayerPlot::setMusicList(MusicInfoList list, bool /*doSort*/)
{
    // The mutex is recursive, so a call that comes back into these methods on the same thread does
    // not block itself.
    QMutexLocker lock(&listMutex);
    // A press whose release a popup or a dialog took is over: waiting for
    // its release would keep records the list may have deleted.
    if (scene->isSongPressed() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        scene->cancelPress();
    if (scene->isSongPressed()) {
        // A drag is never interrupted; the list is shown on release.
        pendingList = list;
        // Only the newest list waits; an earlier one is overwritten. songList stays as it is, so
        // the indexes on the discs remain valid during the drag.
        listPending = true;
        return;
    }
    // A list still waiting is older than this one and must not replace it at the next release.
    listPending = false;
    pendingList.clear();
    rebuild(list);
}

// Runs at every release, mostly with nothing waiting. The pending state is cleared before
// rebuild(), so a nested call finds nothing left to do.
void ThayerPlot::showPendingList()
{
    QMutexLocker lock(&listMutex);
    if (!listPending)
        return;
    const MusicInfoList list = pendingList;
    listPending = false;
    pendingList.clear();
    rebuild(list);
}

// Makes disc i show song i for the whole list. With 5 discs and 3 songs, two discs are dropped and
// three reassigned; with 3 discs and 5 songs, discs 0 to 2 are reassigned and the last two songs
// get a spare disc or, failing that, a new one. The selected song has to be read before songList
// changes, since the index on its disc refers to the old list.
void ThayerPlot::rebuild(const MusicInfoList& list)
{
    // The ring follows its song (compared by address only: it may be gone).
    MusicInfo* selected = songOf(scene->selectedSongItem());
    songList = list;
    // Discs already in the scene are given to the new songs, so a refill
    // creates and deletes only the difference. New discs come in at the
    // current zoom: the view keeps its scale and its scroll position.
    scene->truncateSongItems(songList.size());
    const QList<QGraphicsItem*>& discs = scene->songItems();
    // Counted before the loop because discs refers to the scene's own list, which may grow as
    // songs are added.
    const int reused = discs.size();
    for (int i = 0; i < songList.size(); ++i) {
        const MusicInfo* mi = songList.at(i);
        QGraphicsItem* disc = i < reused ? discs.at(i) : scene->reviveSpareItem();
        if (disc)
            SongDisc::assign(qgraphicsitem_cast<QGraphicsEllipseItem*>(disc), quadrantColors,
                             mi->valence(), mi->arousal(), mi->title(), mi->fileName(), i);
        else
            scene->addSongItem(SongDisc::create(quadrantColors, mi->valence(), mi->arousal(),
                                                mi->title(), mi->fileName(), i));
    }
    // If the selected song is not in the new list, indexOf() gives -1, discOf() gives null and no
    // disc keeps the selection.
    scene->keepSelectionOn(selected ? discOf(songList.indexOf(selected)) : nullptr);
}

// The view's transform and the scene's zoom level must change by the same factor, since
// reset_zoom() works out its step from the level the scene reports.
void ThayerPlot::zoomBy(qreal f)
{
    view->scale(f, f);
    scene->applyZoomFactor(f);
}

void ThayerPlot::do_zoom_in()
{
    zoomBy(zoomFactor);
}

void ThayerPlot::do_zoom_out()
{
    // The reciprocal makes one step out undo one step in, apart from rounding.
    zoomBy(1.0 / zoomFactor);
}

void ThayerPlot::reset_zoom()
{
    // One step back by the whole factor: steps of 1.15 would miss zoom 1
    // after a box zoom.
    const double z = scene->zoomLevel();
    // At level 2.5 the factor is 0.4, which brings the scale back to 1. The first test keeps the
    // division defined.
    if (z > 0.0 && z != 1.0)
        zoomBy(1.0 / z);
}

void ThayerPlot::activate_box_zoom()
{
    scene->activateBoxZoom();
}

void ThayerPlot::setNToElected(int n)
{
    scene->setElectedPointCount(n);
}

void ThayerPlot::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        scene->deactivateBoxZoom();
        event->accept();
        return;
    }
    // Other keys are left unhandled so that the parent widget can have them.
    event->ignore();
}

// Reads the index stored on the disc, so the answer is right only while songList is the list the
// discs were built from.
MusicInfo* ThayerPlot::songOf(const QGraphicsItem* disc) const
{
    const int index = SongDisc::index(disc);
    return index >= 0 && index < songList.size() ? songList.at(index) : nullptr;
}

MusicInfo* ThayerPlot::songWithId(int id) const
{
    // The song in the ring first: ids of unsaved songs are all -1.
    MusicInfo* selected = songOf(scene->selectedSongItem());
    if (selected && selected->id() == id)
        return selected;
    // If several songs share the id, the first in list order is taken.
    for (MusicInfo* mi : songList) {
        if (mi->id() == id)
            return mi;
    }
    return nullptr;
}

// Null or a song outside the list leads to a null disc being passed to the scene.
void ThayerPlot::selectMusic(MusicInfo* mi)
{
    const int at = mi ? songList.indexOf(mi) : -1;
    scene->selectSongItem(discOf(at));
}

void ThayerPlot::musicSingleClickedInScene()
{
    // Songs with id -1, such as unsaved ones, emit no click.
    if (scene->selectedSongId() == -1)
        return;
    if (MusicInfo* mi = songOf(scene->selectedSongItem()))
        emit musicSingleClicked(mi);
}

// The id is always passed on, but the double-click signal needs a record. That is looked up after
// the first signal, so the search runs on the list as its receivers left it.
void ThayerPlot::musicSelectedSlot(int id)
{
    emit musicSelected(id);
    if (MusicInfo* mi = songWithId(id))
        emit musicDoubleClicked(mi);
}

void ThayerPlot::userMadeAPlaylistByPathRequest()
{
    QList<QPointF> list;
    // These are bare points, so they are converted with pointToAV(), whereas sceneToAV() expects
    // the corner of a disc. The order of the path is kept.
    for (const QPointF& p : scene->electedPoints())
        list.append(AVPlaneGeometry::pointToAV(p));
    emit requestForPlaylistByPath(list);
}

void ThayerPlot::clearClicked()
{
    emit clearSelection();
    scene->clearElectedPointsIfAny();
    scene->clearSelectionCircleIfAny();
}

// Writes a dragged song's new place into its record. While a list is pending, the record is sought
// there and the disc is left alone, because it belongs to the old list; the later rebuild() draws
// the song from the changed values.
void ThayerPlot::userChangedMusicClassification(int id, QPointF newpos)
{
    if (id == -1)
        return;
    // A list that came during the drag is the one whose records are alive.
    MusicInfo* mi = nullptr;
    if (listPending) {
        for (MusicInfo* candidate : qAsConst(pendingList)) {
            if (candidate->id() == id) {
                mi = candidate;
                break;
            }
        }
    } else {
        mi = songWithId(id);
    }
    if (!mi)
        return;
    const QPointF av = sceneToAV(newpos);
    mi->setValence(av.x());
    mi->setArousal(av.y());
    // Done before the signal, so receivers find the disc and the ring already in place.
    if (!listPending)
        replaceDisc(mi, scene->pressedSongItem());
    emit musicClassificationChanged(mi);
}

// Puts a freshly coloured disc in place of the dragged one, under the same index so the pairing
// with songList holds. If old is null or is not this song's disc, only the selection moves.
void ThayerPlot::replaceDisc(MusicInfo* mi, QGraphicsItem* old)
{
    const int index = SongDisc::index(old);
    if (!old || index < 0 || index >= songList.size() || songList.at(index) != mi) {
        selectMusic(mi);
        return;
    }
    // The new disc takes the clamped position and the colour of its place.
    const QPointF av = sceneToAV(old->pos());
    // Tooltip, file name and index are read from the old disc before replaceSongItem() takes it
    // out of use.
    QGraphicsItem* disc =
        SongDisc::create(quadrantColors, av.x(), av.y(), old->toolTip(),
                         old->data(SongDisc::FileNameKey).toString(), index);
    scene->replaceSongItem(old, disc);
    // The ring goes round the disc where it now lies.
    scene->selectSongItem(disc);
}

// Called with the button's new checked state, so checked means that dragging is locked.
void ThayerPlot::toogleDragAndDrop(bool lock)
{
    lockButton->setIcon(SvgIcon::icon(lock ? QStringLiteral("lock_closed")
                                                : QStringLiteral("lock_open")));
    scene->setDragLocked(lock);
}

void ThayerPlot::contextMenuEvent(QContextMenuEvent* event)
{
    // The event comes in the plot's coordinates, while the scene lookup needs the viewport's. A
    // click on the button row falls outside the viewport and is passed on.
    const QPoint inViewport = view->viewport()->mapFrom(this, event->pos());
    if (!view->viewport()->rect().contains(inViewport)) {
        event->ignore();
        return;
    }
    // Stored before the menu is built, since both songAtContextMenu() and the actions start from
    // it.
    contextMenuPos = inViewport;
    QMenu menu(this);
    if (songAtContextMenu()) {
        menu.addAction(playlistBySongAction);
        menu.addAction(resetAction);
        menu.addAction(moodTrackAction);
    } else {
        menu.addAction(playlistByPointAction);
    }
    event->accept();
    // exec() runs its own event loop, so the list can change while the menu is open. The actions
    // therefore look the song up again by position instead of keeping a pointer from before.
    menu.exec(event->globalPos());
}

QPointF ThayerPlot::contextMenuScenePos() const
{
    return view->mapToScene(contextMenuPos);
}

MusicInfo* ThayerPlot::songAtContextMenu() const
{
    return songOf(scene->songAt(contextMenuScenePos()));
}

// Sends two requests for one command, by id and by the song's own values, after removing any drawn
// path points.
void ThayerPlot::getPlaylistById()
{
    MusicInfo* mi = songAtContextMenu();
    if (!mi)
        return;
    scene->clearElectedPointsIfAny();
    emit requestForPlaylistById(mi->id());
    emit requestForPlaylistByPoint(mi->arousal(), mi->valence());
}

void ThayerPlot::getPlaylistByPoint()
{
    const QPointF av = AVPlaneGeometry::pointToAV(contextMenuScenePos());
    scene->clearElectedPointsIfAny();
    // The signal takes arousal first, while the point holds valence in x: valence 0.3 and arousal
    // -0.5 go out as (-0.5, 0.3).
    emit requestForPlaylistByPoint(av.y(), av.x());
}

// Only asks for the reset; the record itself is not touched here.
void ThayerPlot::resetClassificationOfSlot()
{
    if (MusicInfo* mi = songAtContextMenu())
        emit resetClassificationOf(mi);
}

void ThayerPlot::showMoodtrack()
{
    auto* window = new MoodTrackWindow(songAtContextMenu(), this);
    window->show();
}

QPixmap ThayerPlot::renderImage()
{
    // The viewport, not the view: no frame in the picture and no rescaling.
    const QSize size = view->viewport()->size();
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: a 430x400 viewport at ratio 1.5 gives 645x600. With
    // the ratio set before painting starts, the painter still works in 430x400 units, so source
    // and target match in size.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), view->viewport()->rect(),
                 Qt::KeepAspectRatio);
    painter.end();
    return pixmap;
}

bool ThayerPlot::exportImage()
{
    const QString fileName =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export Thayer Plot"), QStringLiteral("."),
                                     QStringLiteral("PNG Files (*.png);;All Files (*)"));
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return false;
    return exportImageTo(fileName);
}

bool ThayerPlot::exportImageTo(const QString& fileName)
{
    // A name without a suffix still gets the image the command promises.
    const char* format = QFileInfo(fileName).suffix().isEmpty() ? "PNG" : nullptr;
    // With a null format Qt goes by the suffix, and save() returns false if it cannot write that
    // type. A name such as "plot" is written as PNG under exactly that name, with no suffix added.
    return renderImage().save(fileName, format);
}
