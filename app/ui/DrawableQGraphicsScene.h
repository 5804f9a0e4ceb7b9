#pragma once

#include "MusicInfo.h"

#include <QGraphicsScene>
#include <QList>
#include <QPainterPath>
#include <QPointF>

class QGraphicsEllipseItem;
class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsRectItem;
class QGraphicsView;

// The scene behind the Thayer plot. It holds the song discs the plot puts in
// and turns mouse work on the plane into reports: a press on a song selects it
// (a ring goes around it), a double click opens it, a press-drag-release on
// empty plane draws a path that is sampled into elected points, a drag of a
// song (when unlocked) re-classifies it, and a one-shot box zoom magnifies the
// plane around a clicked point. Rings, markers and discs keep their size on
// screen whatever the view's zoom. The scene only draws and reports; the plot
// turns scene points into arousal and valence.
class DrawableQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // (x, y, width, height) is the scene rectangle; `list` is the plot's song
    // list, which a disc's index (data key 2) points into.
    DrawableQGraphicsScene(qreal x, qreal y, qreal width, qreal height, QList<MusicInfo*>* list,
                           bool hideSongsOnPress, QObject* parent = nullptr);
    ~DrawableQGraphicsScene() override;

    // Points a drawn path is sampled into; 0 or less samples none.
    void setElectedPointCount(int n) { nToElected = n; }
    int electedPointCount() const { return nToElected; }
    void setDragLocked(bool locked) { dragLocked = locked; }
    bool isDragLocked() const { return dragLocked; }
    // Product of every factor the view has been scaled by.
    double zoomLevel() const { return zoom; }
    bool isSongPressed() const { return songPressed; }
    // Forgets a press whose release went elsewhere (a menu or a dialog took it).
    void cancelPress();
    QGraphicsItem* pressedSongItem() const { return pressedItem; }
    // Positions sampled at the last release; empty before the first.
    QList<QPointF> electedPoints() const { return electedPointPositions; }
    const QList<QGraphicsEllipseItem*>& electedPointMarkers() const { return electedPointItems; }
    QGraphicsEllipseItem* selectionRing() const { return selectionCircle; }
    bool isBoxZoomActive() const { return boxZoomActive; }
    QGraphicsRectItem* boxZoomSquare() const { return boxZoomRect; }

    // The top-most song disc at p, or null.
    QGraphicsItem* songAt(const QPointF& p) const;
    // The id of the song in the ring, or -1.
    int selectedSongId() const;
    // The disc in the ring, or null.
    QGraphicsItem* selectedSongItem() const { return selectedItem; }
    // Rings the song at p, if any (an old ring goes first).
    void selectSongAt(const QPointF& p);
    // Rings this disc; null only takes the old ring away.
    void selectSongItem(QGraphicsItem* disc);
    // Keeps the decorations at their screen size after the view was scaled by f.
    void applyZoomFactor(qreal f);
    void activateBoxZoom();
    void deactivateBoxZoom();
    // Adds a song disc, sized for the current zoom. Song discs come in only
    // this way, so the scene knows them in the order they came.
    void addSongItem(QGraphicsItem* disc);
    // The song discs in the order they were added.
    const QList<QGraphicsItem*>& songItems() const { return songDiscs; }
    // Puts a new disc in the place of a song disc, and deletes the old one.
    void replaceSongItem(QGraphicsItem* old, QGraphicsItem* replacement);
    // Deletes every song disc; the ring stays where it is, holding none.
    void removeSongItems();
    // Deletes the song discs past the first n, last first.
    void truncateSongItems(int n);
    // A disc hidden by an earlier truncation, shown again and appended to
    // songItems(), or null when there is none.
    QGraphicsItem* reviveSpareItem();
    // Moves an existing ring to this disc without a report, or takes it away
    // (with its report) when disc is null. No ring, nothing happens.
    void keepSelectionOn(QGraphicsItem* disc);

public slots:
    void clearElectedPointsIfAny();
    void clearSelectionCircleIfAny();

signals:
    void musicSelected(int id);
    void lineIsDrawnORsongIsSelected(bool is);
    void userSingleClickedAMusic();
    void pathDrawn();
    void musicElipsePosChanged(int id, QPointF newpos);
    // A press on a song has ended (after any musicElipsePosChanged).
    void songReleased();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int songIdOf(const QGraphicsItem* disc) const;
    void drawSelectionRing(QGraphicsItem* disc);
    void zoomBoxAt(const QPointF& p);
    void moveBoxZoomSquare(const QPointF& p);
    void startPath(const QPointF& p);
    void extendPath(const QPointF& p);
    QList<QPointF> samplePath() const;
    void removePathSegments();
    void addElectedMarkers();
    void dropPressedSong(const QPointF& p);

    QList<MusicInfo*>* musicList;
    bool hideSongsOnPress;
    int nToElected = 20;
    QGraphicsEllipseItem* selectionCircle = nullptr;
    QGraphicsItem* selectedItem = nullptr;
    QList<QGraphicsItem*> songDiscs;
    QList<QGraphicsItem*> spareDiscs;
    QPainterPath path;
    // One item shows the whole path while it is drawn.
    QList<QGraphicsPathItem*> pathSegments;
    QList<QPointF> electedPointPositions;
    QList<QGraphicsEllipseItem*> electedPointItems;
    QGraphicsRectItem* boxZoomRect = nullptr;
    bool boxZoomActive = false;
    bool drawing = false;
    bool songPressed = false;
    bool songMoved = false;
    QGraphicsItem* pressedItem = nullptr;
    // Read at the press, while the list surely holds the song.
    int pressedId = -1;
    double boxZoomSize = 100.0;
    double zoom = 1.0;
    bool dragLocked = true;
};
