#pragma once

#include "MusicInfo.h"
#include "UpdatableMusicLister.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRecursiveMutex>
#include <QWidget>

#include <array>

class DrawableQGraphicsScene;
class QAction;
class QGraphicsItem;
class QGraphicsView;
class QPushButton;

// The song library on Thayer's arousal-valence plane: valence left to right,
// arousal bottom to top, each song a disc coloured by its quadrant and lighter
// towards the centre. It turns the scene's gestures into the application's
// requests (playlists by song, point or drawn path; re-classification by drag;
// resets; mood-tracking images) and rebuilds its discs on every list update.
class ThayerPlot : public QWidget, public UpdatableMusicLister
{
    Q_OBJECT
public:
    // hideSongsOnPress is handed to the scene; the application passes false.
    explicit ThayerPlot(bool hideSongsOnPress = false, QWidget* parent = nullptr);
    ~ThayerPlot() override;

    // Shows the list (doSort is not used: the plane has no order). An update
    // that arrives while a song is held is shown when it is let go.
    void setMusicList(MusicInfoList list, bool doSort) override;
    using UpdatableMusicLister::setMusicList;

    // Asks for a file and saves the plane's image there; false when cancelled
    // or not saved.
    bool exportImage();
    // Saves the plane's image; the format follows the suffix, PNG without one.
    bool exportImageTo(const QString& fileName);
    // The view's visible area at the screen's pixel ratio, on white.
    QPixmap renderImage();

    // AV value (x valence, y arousal) of a disc whose top-left corner is at p.
    static QPointF sceneToAV(const QPointF& p);

    const MusicInfoList& songs() const { return songList; }
    DrawableQGraphicsScene* planeScene() const { return scene; }
    QGraphicsView* planeView() const { return view; }
    // The disc of songs()[i].
    QGraphicsItem* discOf(int i) const;

signals:
    void musicSelected(int id);
    void requestForPlaylistById(int id);
    void requestForPlaylistByPoint(qreal ar, qreal va);
    void musicSingleClicked(MusicInfo* mi);
    void musicDoubleClicked(MusicInfo* mi);
    void requestForPlaylistByPath(QList<QPointF> list);
    void musicClassificationChanged(MusicInfo* mi);
    void resetClassificationOf(MusicInfo* mi);
    void clearSelection();

public slots:
    void do_zoom_in();
    void do_zoom_out();
    void reset_zoom();
    void activate_box_zoom();
    void setNToElected(int n);
    void selectMusic(MusicInfo* mi);

private slots:
    void musicSelectedSlot(int id);
    void getPlaylistById();
    void getPlaylistByPoint();
    void musicSingleClickedInScene();
    void userMadeAPlaylistByPathRequest();
    void userChangedMusicClassification(int id, QPointF newpos);
    void toogleDragAndDrop(bool lock);
    void resetClassificationOfSlot();
    void showMoodtrack();
    void showPendingList();
    void clearClicked();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void addDecorations();
    void setUpButtons();
    void setUpActions();
    QPushButton* addButton(const QString& icon, const QString& toolTip);
    void rebuild(const MusicInfoList& list);
    void zoomBy(qreal f);
    MusicInfo* songOf(const QGraphicsItem* disc) const;
    MusicInfo* songWithId(int id) const;
    MusicInfo* songAtContextMenu() const;
    QPointF contextMenuScenePos() const;
    void replaceDisc(MusicInfo* mi, QGraphicsItem* old);

    std::array<QColor, 4> quadrantColors;
    MusicInfoList songList;
    double zoomFactor = 1.15;
    DrawableQGraphicsScene* scene;
    QGraphicsView* view;
    // Where the last context menu was opened, in the view's viewport.
    QPoint contextMenuPos;
    QRecursiveMutex listMutex;
    // The last list that came while a song was held, shown on release.
    MusicInfoList pendingList;
    bool listPending = false;

    QPushButton* clearButton = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* zoomOutButton = nullptr;
    QPushButton* boxZoomButton = nullptr;
    QPushButton* lockButton = nullptr;
    QAction* playlistBySongAction = nullptr;
    QAction* playlistByPointAction = nullptr;
    QAction* resetAction = nullptr;
    QAction* moodTrackAction = nullptr;
};
