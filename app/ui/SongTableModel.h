#pragma once

#include "MusicInfo.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QFont>

#include <unordered_map>
#include <vector>

// The rows of the song table: one song per row, in the order shown. Each row
// holds its song's record (SongRole), so a row and its song never part, however
// the rows are sorted and whatever titles and artists the songs share. The
// texts are read from the records when they are shown; the records stay with
// the data source.
class SongTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The BPM column follows the four others, and only while the tempo is shown.
    enum Column
    {
        TitleColumn,
        ArtistColumn,
        ArousalColumn,
        ValenceColumn,
        ColumnCount,
        TempoColumn = ColumnCount
    };
    // The row's MusicInfo*, in every column.
    static constexpr int SongRole = Qt::UserRole + 1;

    explicit SongTableModel(QObject* parent = nullptr);
    ~SongTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A stable sort: rows that compare equal keep their order. Titles and
    // artists compare by the locale's collation, A and V as numbers.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // One row per song of `songs`, in that order.
    void setSongs(const MusicInfoList& songs);
    // The songs in the order of the rows.
    const MusicInfoList& songs() const { return rows; }
    MusicInfo* songAt(int row) const;
    // The first row of `song`; -1 for null or a song without a row.
    int rowOf(const MusicInfo* song) const;

    // Adds or removes the BPM column.
    void setTempoShown(bool shown);
    bool isTempoShown() const { return tempoShown; }
    // A song's tempo as the column shows it: whole beats per minute, empty
    // when unknown.
    static QString tempoText(const MusicInfo* song);

    // The font of the table; the playing row is shown in its bold variant.
    void setBaseFont(const QFont& font);
    // The song shown in bold (null for none).
    void setBoldSong(const MusicInfo* song);
    // The song painted white on blue (null for none).
    void setMarkedSong(const MusicInfo* song);
    // The texts of these songs' rows changed.
    void songsChanged(const MusicInfoList& songs);

private:
    void rowChanged(int row);
    void sortByTempo(std::vector<int>& permutation, bool ascending) const;
    int lastColumn() const { return columnCount() - 1; }
    QVariant displayText(const MusicInfo* song, int column) const;
    const QCollatorSortKey& sortKey(const MusicInfo* song, const QString& text, int column);

    MusicInfoList rows;
    const MusicInfo* boldSong = nullptr;
    const MusicInfo* markedSong = nullptr;
    QFont baseFont;
    QFont boldFont;
    QCollator collator;
    bool tempoShown = false;
    // Collation keys of titles and artists, kept with the text they were made
    // from, so a refill of the same songs sorts without collating again.
    struct CachedKey
    {
        QString text;
        QCollatorSortKey key;
    };
    std::unordered_map<const MusicInfo*, CachedKey> keyCache[2];
};
