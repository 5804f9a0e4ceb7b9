#pragma once

#include "MusicInfo.h"
#include "MusicInfoDisplayer.h"
#include "MusicInfoIterator.h"
#include "UpdatableMusicLister.h"

#include <QPoint>
#include <QPointer>
#include <QRecursiveMutex>
#include <QTableView>
#include <QWidget>

class QAction;
class SongTableModel;

// The table view of the song table: Return and Enter play the current row,
// Shift+F10 opens the context menu as the Menu key does, Home and End go to
// the first and last rows, and a move of the current row by the keyboard
// chooses that row as a click would.
class SongTableView : public QTableView
{
    Q_OBJECT
public:
    explicit SongTableView(QWidget* parent = nullptr);

signals:
    void rowActivatedByKey(int row);
    void rowChosenByKey(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Home and End go to the top and bottom rows (QTableView's go along the row).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

// The song table: one row per song on show, with title, artist,
// arousal and valence; the playing song in bold and the song chosen in another
// view painted white on blue; sorting by a header click; a context menu to
// reset a song's classification, show its mood-tracking image or edit its
// values; and the order of first, next and previous for the player.
//
// Each row holds its song's record, so two songs with the same title and
// artist stay two songs: a click, a double click or an action on a row always
// acts on that row's record, and next and previous step through the rows.
class MusicInfoTable : public QWidget,
                       public UpdatableMusicLister,
                       public MusicInfoDisplayer,
                       public MusicInfoIterator
{
    Q_OBJECT
public:
    explicit MusicInfoTable(QList<MusicInfo*> list, QWidget* parent = nullptr);
    ~MusicInfoTable() override;

    // UpdatableMusicLister: refill with `list`; with doSort the rows are then
    // sorted by the header's sort indicator, otherwise they keep the list order.
    void setMusicList(MusicInfoList list, bool doSort) override;
    void setMusicList(MusicInfoList list) override;
    // MusicInfoDisplayer: mi is playing and is shown in bold.
    void display(MusicInfo* mi) override;
    // MusicInfoIterator, in the order of the rows on screen.
    MusicInfo* firstMusic() override;
    MusicInfo* nextMusic(MusicInfo* mi) override;
    MusicInfo* previousMusic(MusicInfo* mi) override;

    // Shows or hides the BPM column; hidden at construction.
    void setTempoShown(bool shown);

    // The inner table's size hint.
    QSize sizeHint() const override;

    // What the table shows, for the window and for tests.
    QTableView* tableView() const;
    int rowCount() const;
    MusicInfo* songAt(int row) const;
    // The row of mi on screen, or -1.
    int rowOf(const MusicInfo* mi) const;
    // The songs in the order of the rows.
    MusicInfoList rowSongs() const;
    // The song of the selected row, or null.
    MusicInfo* selectedMusic() const;
    MusicInfo* playingMusic() const { return playingSong; }
    MusicInfo* markedMusic() const { return markedSong; }
    bool isMarkShown() const;
    bool isSortingOn() const;

    QAction* resetClassificationAction() const { return resetAction; }
    QAction* showMoodtrackAction() const { return moodtrackAction; }
    QAction* editAVAction() const { return editAction; }

signals:
    void musicDoubleClicked(MusicInfo* mi);
    void musicSingleClicked(MusicInfo* mi);
    void resetClassificationOf(MusicInfo* mi);
    void musicClassificationChanged(MusicInfo* mi);

public slots:
    // Paints mi's row white on blue (the song chosen in the plane); a song
    // without a row leaves the mark where it was.
    void selectMusic(MusicInfo* mi);

private slots:
    void cellDoubleClicked(int row, int column);
    void cellSingleClicked(int row, int column);
    void resetClassificationOfSlot();
    void showMoodtrack();
    void editAV();
    void horizontalHeaderSectionClicked(int section);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createActions();
    void selectRow(int row);
    void applyMark();
    void setSorting(bool on);
    void fixNumberColumn(int column);

    SongTableView* table;
    SongTableModel* model;
    // The songs given by the last refill, in list order.
    MusicInfoList songs;
    // Guarded: a song deleted by the library drops out of these by itself.
    QPointer<MusicInfo> playingSong;
    QPointer<MusicInfo> markedSong;
    // Whether markedSong is painted (a mark is kept whose row was
    // unpainted by a selectMusic of a song not on show until the next refill).
    bool markShown = false;
    QAction* resetAction = nullptr;
    QAction* moodtrackAction = nullptr;
    QAction* editAction = nullptr;
    QPoint contextMenuPos;
    // The song the context menu was opened on: the actions work on it.
    QPointer<MusicInfo> contextSong;
    // The mood-tracking windows still open; they close with the table.
    QList<QPointer<QWidget>> moodtrackWindows;
    QRecursiveMutex tableMutex;
    int numberWidth = 0;
};
