#pragma once

#include "PlaceNextRanking.h"

#include <QDockWidget>

class QTreeWidget;
class QTreeWidgetItem;

// "Place these next": the few songs whose values are least certain, with
// their title, artist and disagreement. A click asks for the song to be
// selected; placing a song (which makes it corrected) drops it at the next
// refresh and brings in the next one.
class PlaceNextDock : public QDockWidget
{
    Q_OBJECT

public:
    static constexpr int kEntries = 5;

    explicit PlaceNextDock(QWidget* parent = nullptr);

    // Ranks the library afresh.
    void refresh(const MusicInfoList& library);
    // The songs listed, top first.
    MusicInfoList listed() const;
    QTreeWidget* list() const { return view; }

signals:
    void songChosen(MusicInfo* mi);

private:
    void itemClicked(QTreeWidgetItem* item);
    static QString disagreementText(const PlaceNextRanking::Entry& entry);

    QTreeWidget* view = nullptr;
    PlaceNextRanking ranking;
};
