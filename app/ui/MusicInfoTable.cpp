/*
 * Shows a list of songs as table rows and turns mouse, keyboard and menu input into signals that
 * carry the row's song. A refill replaces the model's songs, then restores selection, mark and
 * bold row from pointers kept in the widget, since row numbers can change with a refill or a sort.
 * Next and previous read the model's row order, so playback follows the sorting on screen. Menu
 * actions take no argument: they work on the song stored when the menu opened. The refill and mark
 * methods share a recursive mutex because one calls the other.
 */
#include "MusicInfoTable.h"

#include "AVEditDialog.h"
#include "SongTableModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMutexLocker>
#include <QPixmap>
#include <QScrollBar>

namespace {

// The designed style sheet without its "::item {color: rgb(44, 44, 44);}": a
// style-sheet colour would override the white text of the marked row, so the
// same dark grey is the palette's text colour instead.
const char* const kTableStyleSheet =
    "::item:hover {background-color: rgb(102, 157, 216); }   "
    "::item:selected:active { background-color: rgb(102, 157, 216);color: white; }";
const QColor kTextColour(44, 44, 44);
const int kRowHeight = 20;
const int kNumberColumnWidth = 50;
const QString kMoodtrackFolder = QStringLiteral("resources/moodtrack/");

QFont tableFont()
{
    QFont font(QStringLiteral("Segoe UI"), 9);
    return font;
}

} // namespace

SongTableView::SongTableView(QWidget* parent) : QTableView(parent) {}

// Handles Return and Shift+F10 itself, lets QTableView do the rest and then compares the current
// row before and after. A move along the row thus reports nothing. With no current row before,
// row() is -1, so landing on row 0 counts as a move.
void SongTableView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (before.isValid())
            emit rowActivatedByKey(before.row());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The context menu, as the Menu key opens it.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), QCursor::pos());
        // sendEvent works synchronously, so an event on the stack is enough. The view leaves it
        // unhandled and Qt passes it up to the MusicInfoTable around it.
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() != before.row())
        emit rowChosenByKey(after.row());
}

QModelIndex SongTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // QTableView reads Ctrl+Home and Ctrl+End as jumps to the first and last rows, so adding
    // Control gives the plain keys that meaning.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

MusicInfoTable::MusicInfoTable(QList<MusicInfo*> list, QWidget* parent)
    : QWidget(parent), table(new SongTableView(this)), model(new SongTableModel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    setFocusProxy(table);

    table->setObjectName(QStringLiteral("table"));
    table->setFont(tableFont());
    table->horizontalHeader()->setFont(tableFont());
    model->setBaseFont(table->font());
    table->setModel(model);
    QPalette colours = table->palette();
    colours.setColor(QPalette::Text, kTextColour);
    table->setPalette(colours);
    table->setStyleSheet(QLatin1String(kTableStyleSheet));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTabKeyNavigation(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setToolTip(QString());

    // Rows of 20 pixels, or taller when the font needs it.
    const QFontMetrics metrics(table->font());
    QHeaderView* rowsHeader = table->verticalHeader();
    rowsHeader->hide();
    // The header clamps its default size to the minimum, which a style may set above 20, so the
    // minimum goes down first. With a font height of 15 the rows are max(20, 17) = 20 pixels; with
    // 24 they are 26.
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setDefaultSectionSize(qMax(kRowHeight, metrics.height() + 2));
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);

    // Title and Artist share the width; A and V hold a 'g'-formatted value.
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(SongTableModel::TitleColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(SongTableModel::ArtistColumn, QHeaderView::Stretch);
    // Wide enough for the longest 'g' text of a value in [-1, 1] ("-0.000123457"), in bold.
    QFont bold = table->font();
    bold.setWeight(QFont::Bold);
    // Example: a text 80 pixels wide gives max(50, 92) = 92.
    numberWidth = qMax(kNumberColumnWidth,
                       QFontMetrics(bold).horizontalAdvance(QStringLiteral("-0.000123457")) + 12);
    for (int column : {int(SongTableModel::ArousalColumn), int(SongTableModel::ValenceColumn)})
        fixNumberColumn(column);
    // Title, A to Z, until a header is clicked.
    header->setSortIndicator(SongTableModel::TitleColumn, Qt::AscendingOrder);

    // Sorting is still off, so the first list shows in the order given.
    songs = list;
    model->setSongs(list);

    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { cellDoubleClicked(index.row(), index.column()); });
    connect(table, &QTableView::clicked, this,
            [this](const QModelIndex& index) { cellSingleClicked(index.row(), index.column()); });
    connect(table, &SongTableView::rowActivatedByKey, this,
            [this](int row) { cellDoubleClicked(row, 0); });
    connect(table, &SongTableView::rowChosenByKey, this,
            [this](int row) { cellSingleClicked(row, 0); });
    connect(header, &QHeaderView::sectionClicked, this,
            &MusicInfoTable::horizontalHeaderSectionClicked);
    createActions();
}

void MusicInfoTable::fixNumberColumn(int column)
{
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->resizeSection(column, numberWidth);
}

void MusicInfoTable::setTempoShown(bool shown)
{
    QMutexLocker lock(&tableMutex);
    if (shown == model->isTempoShown())
        return;
    QHeaderView* header = table->horizontalHeader();
    // A sort by a column that goes away falls back to the first order.
    if (!shown && header->sortIndicatorSection() == SongTableModel::TempoColumn)
        header->setSortIndicator(SongTableModel::TitleColumn, Qt::AscendingOrder);
    model->setTempoShown(shown);
    if (shown)
        fixNumberColumn(SongTableModel::TempoColumn);
    if (table->isSortingEnabled())
        model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

MusicInfoTable::~MusicInfoTable()
{
    // These windows have no parent, so Qt would not delete them with the table. Pointers to
    // windows already closed are null, and deleting null does nothing.
    for (const QPointer<QWidget>& window : qAsConst(moodtrackWindows))
        delete window.data();
}

void MusicInfoTable::createActions()
{
    resetAction = new QAction(tr("Reset Classification"), this);
    resetAction->setStatusTip(tr("Reset the classification of this song"));
    resetAction->setToolTip(resetAction->statusTip());
    connect(resetAction, &QAction::triggered, this, &MusicInfoTable::resetClassificationOfSlot);

    moodtrackAction = new QAction(tr("Show mood tracking"), this);
    moodtrackAction->setStatusTip(tr("Show the mood tracking visualization of this song"));
    moodtrackAction->setToolTip(moodtrackAction->statusTip());
    connect(moodtrackAction, &QAction::triggered, this, &MusicInfoTable::showMoodtrack);

    editAction = new QAction(tr("Edit AV"), this);
    editAction->setStatusTip(tr("Edit the arousal and valence values of this song."));
    editAction->setToolTip(editAction->statusTip());
    connect(editAction, &QAction::triggered, this, &MusicInfoTable::editAV);
}

void MusicInfoTable::setMusicList(MusicInfoList list, bool doSort)
{
    QMutexLocker lock(&tableMutex);
    // With sorting off the rows take the list's order. Switching it on again at the end sorts at
    // once by the header's indicator, which is how doSort takes effect.
    setSorting(false);
    MusicInfo* selected = selectedMusic();
    if (!list.contains(selected))
        selected = nullptr;

    songs = list;
    model->setSongs(list);
    if (!list.contains(contextSong.data()))
        contextSong = nullptr;
    // This selection lasts only if no marked song is on show, because selectMusic clears it.
    if (selected)
        selectRow(model->rowOf(selected));

    // The mark comes back on its song when the song is on show again.
    if (markedSong)
        selectMusic(markedSong);
    else
        applyMark();
    model->setBoldSong(playingSong);

    if (doSort)
        setSorting(true);
}

void MusicInfoTable::setMusicList(MusicInfoList list)
{
    setMusicList(list, true);
}

void MusicInfoTable::display(MusicInfo* mi)
{
    QMutexLocker lock(&tableMutex);
    // Kept even when the song has no row now, so that a later refill can make it bold.
    playingSong = mi;
    model->setBoldSong(mi);
}

MusicInfo* MusicInfoTable::firstMusic()
{
    return model->songAt(0);
}

// Steps down the rows as sorted and wraps: of three rows, row 2 leads back to row 0. A song
// without a row is returned unchanged.
MusicInfo* MusicInfoTable::nextMusic(MusicInfo* mi)
{
    const int row = model->rowOf(mi);
    if (row < 0)
        return mi;
    if (row + 1 >= model->rowCount())
        return firstMusic();
    return model->songAt(row + 1);
}

// Unlike nextMusic it does not wrap: row 0 stays on the first song.
MusicInfo* MusicInfoTable::previousMusic(MusicInfo* mi)
{
    const int row = model->rowOf(mi);
    if (row < 0)
        return mi;
    if (row == 0)
        return firstMusic();
    return model->songAt(row - 1);
}

QSize MusicInfoTable::sizeHint() const
{
    return table->sizeHint();
}

QTableView* MusicInfoTable::tableView() const
{
    return table;
}

int MusicInfoTable::rowCount() const
{
    return model->rowCount();
}

MusicInfo* MusicInfoTable::songAt(int row) const
{
    return model->songAt(row);
}

int MusicInfoTable::rowOf(const MusicInfo* mi) const
{
    return model->rowOf(mi);
}

MusicInfoList MusicInfoTable::rowSongs() const
{
    return model->songs();
}

MusicInfo* MusicInfoTable::selectedMusic() const
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : model->songAt(rows.first().row());
}

bool MusicInfoTable::isMarkShown() const
{
    // The flag alone is not enough: markedSong turns null by itself when its song is deleted,
    // without the flag changing.
    return markShown && markedSong && model->rowOf(markedSong) >= 0;
}

bool MusicInfoTable::isSortingOn() const
{
    return table->isSortingEnabled();
}

void MusicInfoTable::selectRow(int row)
{
    // Takes the -1 of rowOf as nothing to do. Setting the index on the selection model sends
    // neither the clicked nor the key signal, so a refill is not mistaken for a user's choice.
    if (row < 0)
        return;
    const QModelIndex index = model->index(row, 0);
    table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MusicInfoTable::applyMark()
{
    model->setMarkedSong(markShown ? markedSong.data() : nullptr);
}

void MusicInfoTable::setSorting(bool on)
{
    // setSortingEnabled(true) sorts each time it is called, so it is skipped when nothing changes.
    if (table->isSortingEnabled() != on)
        table->setSortingEnabled(on);
}

void MusicInfoTable::selectMusic(MusicInfo* mi)
{
    QMutexLocker lock(&tableMutex);
    // The old mark is unpainted first. If mi has no row, markedSong keeps the earlier song, and
    // the next refill that shows it paints it again.
    markShown = false;
    if (model->rowOf(mi) < 0) {
        applyMark();
        return;
    }
    markedSong = mi;
    table->clearSelection();
    markShown = true;
    applyMark();
    // Return, the menu key and the arrows go on from the marked song.
    const QModelIndex marked = model->index(model->rowOf(mi), 0);
    table->selectionModel()->setCurrentIndex(marked, QItemSelectionModel::NoUpdate);
    table->scrollTo(marked);
}

void MusicInfoTable::cellSingleClicked(int row, int column)
{
    Q_UNUSED(column)
    markedSong = nullptr;
    // Forgetting the song as well as the flag keeps a refill from bringing the mark back.
    markShown = false;
    applyMark();
    // Sent last, so a slot that calls selectMusic sets a mark that stays.
    if (MusicInfo* song = model->songAt(row))
        emit musicSingleClicked(song);
}

void MusicInfoTable::cellDoubleClicked(int row, int column)
{
    Q_UNUSED(column)
    if (MusicInfo* song = model->songAt(row))
        emit musicDoubleClicked(song);
}

void MusicInfoTable::horizontalHeaderSectionClicked(int section)
{
    Q_UNUSED(section)
    // The header's own sorting applies from now on; the click has already
    // moved the sort indicator to this section.
    setSorting(true);
}

void MusicInfoTable::contextMenuEvent(QContextMenuEvent* event)
{
    contextMenuPos = event->pos();
    int row = -1;
    QPoint where = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard: the current row, with the menu below it.
        row = table->currentIndex().row();
        const QRect cell = table->visualRect(model->index(qMax(row, 0), 0));
        where = table->viewport()->mapToGlobal(row >= 0 ? cell.bottomLeft() + QPoint(8, 0)
                                                        : QPoint(8, 8));
    } else {
        // rowAt counts from the top of the viewport, below the header. With a header 24 pixels
        // high, y = 34 becomes 10 and hits row 0 of an unscrolled table; a click on the header
        // becomes negative and leaves row at -1.
        const QPoint inView = table->viewport()->mapFrom(this, contextMenuPos);
        if (table->viewport()->rect().contains(inView))
            row = table->rowAt(inView.y());
    }
    // Stored before the menu runs, because the actions' slots read it while exec is still
    // blocking.
    contextSong = model->songAt(row);

    QMenu menu(this);
    menu.setToolTipsVisible(true);
    menu.addAction(resetAction);
    menu.addAction(moodtrackAction);
    menu.addAction(editAction);
    menu.exec(where);
    event->accept();
}

void MusicInfoTable::resetClassificationOfSlot()
{
    if (MusicInfo* song = contextSong.data())
        emit resetClassificationOf(song);
}

void MusicInfoTable::showMoodtrack()
{
    MusicInfo* song = contextSong.data();
    // A song with id 42 shows resources/moodtrack/42.PNG if that file exists; otherwise, or with
    // no song, the default image is used.
    QString image = kMoodtrackFolder + QStringLiteral("default.PNG");
    if (song) {
        const QString own = kMoodtrackFolder + QString::number(song->id()) + QStringLiteral(".PNG");
        if (QFileInfo::exists(own))
            image = own;
    }
    auto* window = new QLabel(nullptr);
    window->setObjectName(QStringLiteral("moodtrackWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAlignment(Qt::AlignCenter);
    window->setProperty("imagePath", image);
    const QPixmap pixmap(image);
    if (pixmap.isNull())
        window->setText(tr("No mood tracking image is available."));
    else
        window->setPixmap(pixmap);
    window->setWindowTitle(song ? tr("Mood tracking: %1").arg(song->title())
                                : tr("Mood tracking"));
    // Closed windows delete themselves and leave null pointers behind; dropping them keeps the
    // list from growing.
    moodtrackWindows.removeAll(QPointer<QWidget>());
    moodtrackWindows.append(window);
    window->show();
}

void MusicInfoTable::editAV()
{
    // exec runs an event loop in which a refill can clear contextSong, the song can be deleted or
    // the parent window can take the dialog with it. Hence a local guarded copy, a guarded dialog,
    // and the test of both before any value is written back.
    QPointer<MusicInfo> song = contextSong;
    if (!song)
        return;
    QPointer<AVEditDialog> dialog = new AVEditDialog(window());
    dialog->setArousal(song->arousal());
    dialog->setValence(song->valence());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted && dialog && song) {
        song->setArousal(dialog->arousal());
        song->setValence(dialog->valence());
        model->songsChanged({song.data()});
        emit musicClassificationChanged(song);
    }
    delete dialog.data();
}

void MusicInfoTable::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The table is deleted once control is back in the event loop, and its destructor then closes
    // the mood-tracking windows.
    deleteLater();
}
