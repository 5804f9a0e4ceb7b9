/*
 * Presents a list of song pointers as a table and sorts it in place. Views read cells through
 * data(), while setters change the list, the fonts or the highlighted songs and then announce the
 * rows touched. Bold and marked songs are remembered by pointer, not by row, so they stay right
 * when the order changes. Title and artist sorts go through a cache of collation keys; the other
 * columns compare numbers.
 */
#include "SongTableModel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <numeric>

namespace {

// The colours of the row chosen in another view.
const QColor kMarkedBackground(102, 157, 216);
const QColor kMarkedForeground(Qt::white);

// Six significant digits without trailing zeros: 0.1234567 gives "0.123457" and 0.5 gives "0.5".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

SongTableModel::SongTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    setBaseFont(QFont());
}

SongTableModel::~SongTableModel() = default;

int SongTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows.size();
}

int SongTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount + (tempoShown ? 1 : 0);
}

void SongTableModel::setTempoShown(bool shown)
{
    if (shown == tempoShown)
        return;
    // Views must hear of the change before columnCount() starts to answer differently, so the flag
    // is switched between the begin and end calls.
    if (shown)
        beginInsertColumns(QModelIndex(), TempoColumn, TempoColumn);
    else
        beginRemoveColumns(QModelIndex(), TempoColumn, TempoColumn);
    tempoShown = shown;
    if (shown)
        endInsertColumns();
    else
        endRemoveColumns();
}

// Whole beats only: 127.6 shows as "128". An unknown tempo leaves the cell empty.
QString SongTableModel::tempoText(const MusicInfo* song)
{
    return song->hasTempo() ? QString::number(qRound(song->tempo())) : QString();
}

QVariant SongTableModel::displayText(const MusicInfo* song, int column) const
{
    switch (column) {
    case TitleColumn:
        return song->title();
    case ArtistColumn:
        return song->artist();
    case ArousalColumn:
        return numberText(song->arousal());
    case ValenceColumn:
        return numberText(song->valence());
    case TempoColumn:
        return tempoShown ? QVariant(tempoText(song)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant SongTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const MusicInfo* song = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(song, index.column());
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ArousalColumn:
            return tr("Arousal %1").arg(numberText(song->arousal()));
        case ValenceColumn:
            return tr("Valence %1").arg(numberText(song->valence()));
        case TempoColumn:
            return song->hasTempo() ? tr("Tempo %1 beats per minute").arg(tempoText(song))
                                    : tr("Tempo not known");
        default:
            return song->artist().isEmpty()
                       ? song->title()
                       : tr("%1 by %2").arg(song->title(), song->artist());
        }
    case Qt::TextAlignmentRole:
        if (index.column() == ArousalColumn || index.column() == ValenceColumn ||
            index.column() == TempoColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        return song == boldSong ? QVariant(boldFont) : QVariant(baseFont);
    case Qt::BackgroundRole:
        return song == markedSong ? QVariant(QBrush(kMarkedBackground)) : QVariant();
    case Qt::ForegroundRole:
        return song == markedSong ? QVariant(QBrush(kMarkedForeground)) : QVariant();
    case SongRole:
        // The list holds non-const pointers; only the local one is const, so the cast gives back
        // what was stored.
        return QVariant::fromValue(const_cast<MusicInfo*>(song));
    default:
        return QVariant();
    }
}

QVariant SongTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row numbers count from 1 and belong to the position, so they do not move with the songs on a
    // sort.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case TitleColumn:
            return tr("Title");
        case ArtistColumn:
            return tr("Artist");
        case ArousalColumn:
            return tr("A");
        case ValenceColumn:
            return tr("V");
        case TempoColumn:
            return tempoShown ? tr("BPM") : QVariant();
        default:
            return QVariant();
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case TitleColumn:
            return tr("Title: click to sort by title");
        case ArtistColumn:
            return tr("Artist: click to sort by artist");
        case ArousalColumn:
            return tr("Arousal: click to sort by arousal");
        case ValenceColumn:
            return tr("Valence: click to sort by valence");
        case TempoColumn:
            return tempoShown ? tr("Tempo in beats per minute: click to sort by tempo")
                              : QVariant();
        default:
            return QVariant();
        }
    }
    return QVariant();
}

Qt::ItemFlags SongTableModel::flags(const QModelIndex& index) const
{
    // The empty area below the rows has an invalid index, so it accepts no drops.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // As designed, cells are selectable, draggable, droppable, checkable, enabled, never editable.
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

// Returns the song's collation key for the text, making it only when none is cached or the text
// has changed since. The caller keeps the addresses of returned keys while more are added, so the
// cache must be a container whose entries stay put on insertion.
const QCollatorSortKey& SongTableModel::sortKey(const MusicInfo* song, const QString& text,
                                                int column)
{
    auto& cache = keyCache[column];
    auto found = cache.find(song);
    if (found != cache.end()) {
        if (found->second.text == text)
            return found->second.key;
        cache.erase(found);
    }
    return cache.emplace(song, CachedKey{text, collator.sortKey(text)}).first->second.key;
}

void SongTableModel::sort(int column, Qt::SortOrder order)
{
    // A column out of range, such as -1, leaves the order as it is and sends no signals.
    if (column < 0 || column >= columnCount())
        return;
    // Has to come before the rows move, as views use it to save indexes they need to carry over.
    emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(),
                                QAbstractItemModel::VerticalSortHint);

    const int n = rows.size();
    std::vector<int> permutation(n);
    std::iota(permutation.begin(), permutation.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    if (column == TitleColumn || column == ArtistColumn) {
        // With 500 songs the cache may hold 2024 keys before it is emptied. This must happen
        // before the addresses below are collected, or they would dangle.
        auto& cache = keyCache[column];
        // Forget the keys of songs long gone, so the cache follows the library.
        if (cache.size() > size_t(2 * n + 1024))
            cache.clear();
        std::vector<const QCollatorSortKey*> keys(n);
        for (int i = 0; i < n; ++i) {
            const MusicInfo* song = rows.at(i);
            keys[i] = &sortKey(song, column == TitleColumn ? song->title() : song->artist(), column);
        }
        // Being stable, the sort keeps songs with equal keys in their present order, so sorting by
        // artist and then by title leaves equal titles ordered by artist. Descending swaps the
        // comparison rather than reversing the result, which keeps this true both ways.
        std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
            const int c = keys[a]->compare(*keys[b]);
            return ascending ? c < 0 : c > 0;
        });
    } else if (column == TempoColumn) {
        sortByTempo(permutation, ascending);
    } else {
        std::vector<double> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = column == ArousalColumn ? rows.at(i)->arousal() : rows.at(i)->valence();
        std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
            return ascending ? values[a] < values[b] : values[a] > values[b];
        });
    }

    MusicInfoList sorted;
    sorted.reserve(n);
    // The inverse of the permutation. If the permutation is {2, 0, 1}, the new row 0 shows old row
    // 2, and newRowOf becomes {1, 2, 0}.
    std::vector<int> newRowOf(n);
    for (int i = 0; i < n; ++i) {
        sorted.append(rows.at(permutation[i]));
        newRowOf[permutation[i]] = i;
    }
    rows = sorted;

    // Selection and current row follow their songs.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(index.isValid() && index.row() < n
                         ? createIndex(newRowOf[index.row()], index.column())
                         : QModelIndex());
    }
    // Must be done before layoutChanged, when views look their saved indexes up again.
    changePersistentIndexList(before, after);
    emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
}

void SongTableModel::sortByTempo(std::vector<int>& permutation, bool ascending) const
{
    // Songs of unknown tempo come last either way: the known ones are what a
    // sort by tempo is after.
    const int n = rows.size();
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = rows.at(i)->hasTempo() ? rows.at(i)->tempo() : -1.0;
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        // Exactly one of the two is unknown, and the known one goes first. Tempos 120, unknown, 90
        // give 90, 120, unknown ascending and 120, 90, unknown descending.
        if ((values[a] < 0) != (values[b] < 0))
            return values[b] < 0;
        return ascending ? values[a] < values[b] : values[a] > values[b];
    });
}

// Takes the songs in the order given, without sorting them again. The reset makes views drop their
// selection and current row, while the bold and marked songs stay remembered and show again if
// they are in the new list.
void SongTableModel::setSongs(const MusicInfoList& songs)
{
    beginResetModel();
    rows = songs;
    endResetModel();
}

MusicInfo* SongTableModel::songAt(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

// A linear search by pointer; a null or unlisted song gives -1, which rowChanged() ignores.
int SongTableModel::rowOf(const MusicInfo* song) const
{
    return song ? rows.indexOf(const_cast<MusicInfo*>(song)) : -1;
}

void SongTableModel::setBaseFont(const QFont& font)
{
    baseFont = font;
    boldFont = font;
    boldFont.setWeight(QFont::Bold);
    // An empty table has no cells to name in the signal, as when the constructor calls this.
    if (!rows.isEmpty())
        emit dataChanged(index(0, 0), index(rows.size() - 1, lastColumn()), {Qt::FontRole});
}

void SongTableModel::setBoldSong(const MusicInfo* song)
{
    // Both rows need repainting: the old song loses its bold font and the new one gains it. Either
    // may be null or not listed.
    const MusicInfo* old = boldSong;
    boldSong = song;
    rowChanged(rowOf(old));
    rowChanged(rowOf(song));
}

void SongTableModel::setMarkedSong(const MusicInfo* song)
{
    const MusicInfo* old = markedSong;
    markedSong = song;
    rowChanged(rowOf(old));
    rowChanged(rowOf(song));
}

// Redraws the songs where they stand; a changed value does not move its row until the next sort.
void SongTableModel::songsChanged(const MusicInfoList& songs)
{
    for (const MusicInfo* song : songs)
        rowChanged(rowOf(song));
}

void SongTableModel::rowChanged(int row)
{
    // No roles are named, so views take everything in the row as changed, including colours and
    // fonts.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, lastColumn()));
}
