/*
 * Fills a two-column tree with the songs a ranking puts first and reports clicks on them. Each
 * refresh rebuilds the rows from the ranking, and the song pointer stored in a row is what the
 * click handler and the list of songs read back. The rows do not own the songs, so a song has to
 * outlive its row or the next refresh.
 */
#include "PlaceNextDock.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

const int kSongRole = Qt::UserRole;

// QVariant::value would qobject_cast, which MusicInfo (no Q_OBJECT) cannot take.
MusicInfo* songIn(const QVariant& value)
{
    // The cast below reads the raw storage, so it is valid only for exactly this type; an item
    // without a song gives null here.
    if (value.userType() != qMetaTypeId<MusicInfo*>())
        return nullptr;
    return *static_cast<MusicInfo* const*>(value.constData());
}

} // namespace

PlaceNextDock::PlaceNextDock(QWidget* parent) : QDockWidget(tr("Place these next"), parent)
{
    setObjectName(QStringLiteral("placeNextDock"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    view = new QTreeWidget(this);
    view->setObjectName(QStringLiteral("placeNextList"));
    view->setColumnCount(2);
    view->setHeaderLabels({tr("Song"), tr("Disagreement")});
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Otherwise the last column would take the spare width that the titles need.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    view->setToolTip(tr("Songs whose whole-song and moment-by-moment moods disagree most. "
                        "Place one on the plane, or type its values, to teach the models."));
    view->setMinimumWidth(200);
    setWidget(view);
    connect(view, &QTreeWidget::itemClicked, this, &PlaceNextDock::itemClicked);
}

void PlaceNextDock::refresh(const MusicInfoList& library)
{
    view->clear();
    for (const PlaceNextRanking::Entry& entry : ranking.rank(library, kEntries)) {
        const MusicInfo* song = entry.song;
        // The title on a line of its own: the dock is narrow.
        const QString who = song->artist().isEmpty()
                                ? song->title()
                                : song->title() + QLatin1Char('\n') + song->artist();
        auto* item = new QTreeWidgetItem(view, {who, disagreementText(entry)});
        // The song sits on column 0 only, so readers ask for column 0 whichever column was
        // clicked.
        item->setData(0, kSongRole, QVariant::fromValue(entry.song));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, song->fileName());
    }
}

MusicInfoList PlaceNextDock::listed() const
{
    MusicInfoList songs;
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        songs << songIn(view->topLevelItem(row)->data(0, kSongRole));
    return songs;
}

void PlaceNextDock::itemClicked(QTreeWidgetItem* item)
{
    if (auto* song = songIn(item->data(0, kSongRole)))
        emit songChosen(song);
}

// A measured 0.456 reads "0.46"; an unmeasured entry gets words, so that its number is not taken
// for a result.
QString PlaceNextDock::disagreementText(const PlaceNextRanking::Entry& entry)
{
    return entry.measured() ? QString::number(entry.disagreement, 'f', 2) : tr("not drawn yet");
}
