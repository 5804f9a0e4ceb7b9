/*
 * Runs the song table against a real song list on a fake source, using mouse clicks, keys and the
 * table's own calls. Songs go into the source, its signal makes the list refill the table, and the
 * tests read back rows, roles and signals. Playing and persisting travel the other way, from table
 * or list to the source, which logs them as text in its calls. Context menus and dialogs can hold
 * up the test while they are open, so the helpers that answer them are armed before the click that
 * opens them. Songs are told apart by their record pointers, not by title or row.
 */
#include "FakeSongListSource.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "RecordingLister.h"
#include "SongTableModel.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The song list on the stand-in data source, with the table registered as
// the main window registers it: list view, now-playing view and iterator.
struct TableRig
{
    TableRig()
    {
        list.addMusicLister(&table);
        list.addMusicDisplayer(&table);
        list.setMusicIterator(&table);
        // Tall enough that a few rows of 20 pixels leave free space beneath them, which
        // menuBelowTheLastRow() clicks on.
        table.resize(520, 420);
    }
    // Puts a record into the source and returns it for later comparison. Tests call announce()
    // once their songs are in, and the table fills from that. The id also names the song's mood
    // tracking image: 41 stands for resources/moodtrack/41.PNG.
    MusicInfo* add(const QString& title, const QString& artist = QStringLiteral("artist"),
                   double arousal = 0.0, double valence = 0.0, int id = -1)
    {
        return source->addSong(title, artist, arousal, valence, id);
    }
    void announce() { emit source->newMusicsAvailable(); }
    QStringList rows() const { return RecordingLister::titles(table.rowSongs()); }
    QAbstractItemModel* model() const { return table.tableView()->model(); }
    QWidget* viewport() const { return table.tableView()->viewport(); }
    // Gives the centre of a cell in viewport coordinates, the ones the mouse helpers expect. It
    // depends on the current layout and order, so it has to be asked again after a sort or refill.
    QPoint cell(int row, int column = 0) const
    {
        return table.tableView()->visualRect(model()->index(row, column)).center();
    }
    // Picks the played titles out of the source's log in the order they were played: "play Song"
    // gives "Song", while entries such as "persist Same" are passed over.
    QStringList played() const
    {
        QStringList titles;
        for (const QString& call : source->calls) {
            if (call.startsWith(QStringLiteral("play ")))
                titles << call.mid(5);
        }
        return titles;
    }

    // The order of these members matters. source must be set before list, which takes ownership of
    // it, and the table is declared last so that it is destroyed first, while the list and its
    // records still exist.
    FakeSongListSource* source = new FakeSongListSource;
    MusicListContainer list{std::unique_ptr<SongListSource>(source)};
    MusicInfoTable table{MusicInfoList()};
};

QString text(const QAbstractItemModel* model, int row, int column)
{
    return model->index(row, column).data().toString();
}

// Chooses `entry` in the context menu that opens next.
void chooseInMenu(const QString& entry, QStringList* entries = nullptr)
{
    // Call this before the click that opens the menu. The lambda runs later, so the list behind
    // entries must still exist by then; it receives the texts of all actions before one is chosen.
    WidgetTest::whenPopup([entry, entries](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        if (entries) {
            for (QAction* action : menu->actions())
                entries->append(action->text());
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                // Clicks the middle of the entry as a user would, so the menu closes and triggers
                // the action by its normal route.
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        // Reached when no action has the wanted text. Closing the menu triggers nothing and lets
        // the waiting right click return.
        menu->close();
    });
}

// Opens the context menu with a right click on `pos` of the table's rows.
void rightClick(TableRig& rig, QPoint pos)
{
    // The viewport is the widget that lies under the mouse in a table view, and cell() gives its
    // positions in the same coordinates.
    WidgetTest::windowClick(rig.viewport(), Qt::RightButton, pos);
}

// In the Edit AV dialog that opens next: what the boxes show, then `typeArousal`
// and `typeValence` typed over them (when not null) and OK pressed; any message
// shown goes to `message`, and Cancel is pressed if it stays open.
struct DialogRun
{
    QString arousalShown;
    QString valenceShown;
    QString message;
    // True when OK did not close the dialog, meaning that the input was refused.
    bool stayedOpen = false;
};

// Arms the answer to the next dialog. A null string leaves a box as it is, while an empty but not
// null one clears it; the tests for an empty box rest on that difference. run is written when the
// dialog opens, so it must outlive the action that opens it.
void answerEditDialog(DialogRun* run, const QString& typeArousal = QString(),
                      const QString& typeValence = QString())
{
    WidgetTest::whenModal([=](QWidget* modal) {
        auto* arousal = modal->findChild<QDoubleSpinBox*>(QStringLiteral("arousaDoubleSpinBox"));
        auto* valence = modal->findChild<QDoubleSpinBox*>(QStringLiteral("valenceDoubleSpinBox"));
        QVERIFY(arousal && valence);
        // Read before anything is typed, so these are the stored values as the dialog formats
        // them.
        run->arousalShown = arousal->text();
        run->valenceShown = valence->text();
        auto typeInto = [](QDoubleSpinBox* box, const QString& typed) {
            // isNull() and not isEmpty(): with isEmpty() the "empty" case would leave the old
            // number in the box and OK would accept it.
            if (typed.isNull())
                return;
            QLineEdit* edit = box->findChild<QLineEdit*>();
            edit->selectAll();
            // Deletes the old text explicitly. Typing would replace the selection by itself, but
            // an empty string types no key and would leave the old value standing.
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
        };
        typeInto(arousal, typeArousal);
        typeInto(valence, typeValence);
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // An accepted dialog is hidden by now. One that is still visible has refused the input, so
        // its message is read first and Cancel then ends it; otherwise the test would wait on it
        // for good.
        if (modal->isVisible()) {
            run->stayedOpen = true;
            auto* label = modal->findChild<QLabel*>(QStringLiteral("messageLabel"));
            run->message = label && label->isVisible() ? label->text() : QString();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
    });
}

} // namespace

// The song table on a real song list, driven by mouse and keys.
class TestSongTable : public QObject
{
    Q_OBJECT

private slots:
    void rowsHoldTitleArtistAndValues()
    {
        TableRig rig;
        rig.add(QStringLiteral("Song"), QStringLiteral("Band"), 0.1234567, -0.5);
        rig.announce();
        QAbstractItemModel* model = rig.model();
        QCOMPARE(model->columnCount(), 4);
        QStringList headers;
        for (int column = 0; column < 4; ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, words("Title|Artist|A|V"));
        QCOMPARE(text(model, 0, 0), QStringLiteral("Song"));
        QCOMPARE(text(model, 0, 1), QStringLiteral("Band"));
        // The cell shows six significant digits, so 0.1234567 reads 0.123457. The record keeps the
        // full value.
        QCOMPARE(text(model, 0, 2), QStringLiteral("0.123457"));
        QCOMPARE(text(model, 0, 3), QStringLiteral("-0.5"));
        // Cells can't be edited in place; values change through the Edit AV dialog.
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);

        QTableView* view = rig.table.tableView();
        QVERIFY(view->verticalHeader()->isHidden());
        QCOMPARE(view->rowHeight(0), 20);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(view->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        QVERIFY(view->columnWidth(2) >= 50);
    }

    void rowKeepsItsRecordInItsData()
    {
        TableRig rig;
        MusicInfo* b = rig.add(QStringLiteral("B"));
        MusicInfo* a = rig.add(QStringLiteral("A"));
        rig.announce();
        QCOMPARE(rig.rows(), words("A|B"));
        // The record is asked for in different columns, 3 and 0, since any cell of a row has to
        // lead to its song. A was added second but sorts first, so a lookup by order of adding
        // would return the wrong one.
        QCOMPARE(songIn(rig.model()->index(0, 3).data(SongTableModel::SongRole)), a);
        QCOMPARE(songIn(rig.model()->index(1, 0).data(SongTableModel::SongRole)), b);
    }

    void firstRefillSortsByTitle()
    {
        TableRig rig;
        for (const char* title : {"delta", "Alpha", "charlie", "Bravo"})
            rig.add(QString::fromLatin1(title));
        // Nobody has clicked a header yet: the first refill turns sorting by title on by itself.
        rig.announce();
        QCOMPARE(rig.rows(), words("Alpha|Bravo|charlie|delta"));
        QVERIFY(rig.table.isSortingOn());
    }

    void pathPlaylistKeepsPathOrder()
    {
        TableRig rig;
        rig.add(QStringLiteral("C"), QStringLiteral("x"), 0.0, 0.0);
        rig.add(QStringLiteral("A"), QStringLiteral("x"), 0.5, 0.5);
        rig.add(QStringLiteral("B"), QStringLiteral("x"), -0.5, -0.5);
        // After this the table is sorted by title, A|B|C. The path filter then has to switch
        // sorting off, or the title order would override B|C|A.
        rig.announce();
        // valence x, arousal y: B, then C, then A along the path.
        rig.list.filterByProximityToPointList({{-0.5, -0.5}, {0.0, 0.0}, {0.5, 0.5}});
        QCOMPARE(rig.rows(), words("B|C|A"));
        QVERIFY(!rig.table.isSortingOn());
    }

    void selectionSurvivesRefills()
    {
        TableRig rig;
        for (const char* title : {"Bolero", "Dance", "Fugue", "Anthem"})
            rig.add(QString::fromLatin1(title));
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QSignalSpy clicked(&rig.table, &MusicInfoTable::musicSingleClicked);
        // Sorted, the rows are Anthem, Bolero, Dance, Fugue, so this is row 2. The two songs added
        // later move Dance to row 4.
        const int row = rig.rows().indexOf(QStringLiteral("Dance"));
        QTest::mouseClick(rig.viewport(), Qt::LeftButton, Qt::NoModifier, rig.cell(row, 1));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(songIn(clicked.at(0).at(0))->title(), QStringLiteral("Dance"));
        QCOMPARE(rig.table.selectedMusic()->title(), QStringLiteral("Dance"));

        // New songs sort in before it: the selection stays on Dance.
        rig.add(QStringLiteral("Aria"));
        rig.add(QStringLiteral("Ballad"));
        rig.announce();
        QCOMPARE(rig.rows(), words("Anthem|Aria|Ballad|Bolero|Dance|Fugue"));
        QCOMPARE(rig.table.selectedMusic()->title(), QStringLiteral("Dance"));
        QCOMPARE(rig.table.tableView()->currentIndex().row(), 4);

        // A search that keeps it keeps it selected; one that hides it drops the selection.
        rig.list.updateFilder(QStringLiteral("a"));
        // The search looks at artists as well, and the default "artist" contains an "a", so this
        // refill keeps all six songs.
        QCOMPARE(rig.table.selectedMusic()->title(), QStringLiteral("Dance"));
        // "an" occurs in Anthem and Dance but not in "artist". One more letter, "ant", leaves
        // Anthem alone and so hides the selected song.
        rig.list.updateFilder(QStringLiteral("an"));
        QCOMPARE(rig.rows(), words("Anthem|Dance"));
        QCOMPARE(rig.table.selectedMusic()->title(), QStringLiteral("Dance"));
        rig.list.updateFilder(QStringLiteral("ant"));
        QCOMPARE(rig.table.selectedMusic(), nullptr);
    }

    void headerClickSortsAndNavigationFollows()
    {
        TableRig rig;
        rig.add(QStringLiteral("A"), QStringLiteral("x"), 0.5, 0.0);
        rig.add(QStringLiteral("B"), QStringLiteral("x"), -0.25, 0.0);
        rig.add(QStringLiteral("C"), QStringLiteral("x"), 0.75, 0.0);
        rig.add(QStringLiteral("D"), QStringLiteral("x"), -0.9, 0.0);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QHeaderView* header = rig.table.tableView()->horizontalHeader();
        // The middle of the arousal header, column 2. Aiming at the centre keeps the click away
        // from the section borders, where a header may take it for a resize.
        const QPoint onA(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                         header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, onA);
        // Ascending arousal: -0.9, -0.25, 0.5, 0.75.
        QCOMPARE(rig.rows(), words("D|B|A|C"));

        // The iterator walks the visible rows: wraps after the last, stays on the first.
        MusicInfoTable& table = rig.table;
        // At the ends the two directions differ: next after the last row, C, goes round to D,
        // while previous on the first row returns that same song.
        QCOMPARE(table.firstMusic()->title(), QStringLiteral("D"));
        QCOMPARE(table.nextMusic(table.songAt(0))->title(), QStringLiteral("B"));
        QCOMPARE(table.nextMusic(table.songAt(3))->title(), QStringLiteral("D"));
        QCOMPARE(table.previousMusic(table.songAt(2))->title(), QStringLiteral("B"));
        QCOMPARE(table.previousMusic(table.songAt(0))->title(), QStringLiteral("D"));

        // The controller asks the table: next and previous follow the sort order.
        rig.list.tooglePlayPause();
        // The six plays are D from the start, B, A and C from three steps forward, D again from
        // the wrap, and D once more because a step back from the first row stays there.
        rig.list.foward();
        rig.list.foward();
        rig.list.foward();
        rig.list.foward();
        rig.list.backward();
        QCOMPARE(rig.played(), words("D|B|A|C|D|D"));
        // The song playing is bold.
        QCOMPARE(rig.table.playingMusic()->title(), QStringLiteral("D"));
        QVERIFY(rig.model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!rig.model()->index(1, 1).data(Qt::FontRole).value<QFont>().bold());

        // A second click reverses the order; refills keep it.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, onA);
        QCOMPARE(rig.rows(), words("C|A|B|D"));
        // No title contains an "x", but the artist of all four songs is "x". The search therefore
        // causes a refill without hiding anything, which isolates the question of whether the
        // order is kept.
        rig.list.updateFilder(QStringLiteral("x"));
        QCOMPARE(rig.rows(), words("C|A|B|D"));
        // D is still the current song and is now in the last row, so the step forward wraps to C
        // at the top.
        rig.list.foward();
        QCOMPARE(rig.played().last(), QStringLiteral("C"));
    }

    void headerClickBeforeRefillThenUnsortedRefill()
    {
        TableRig rig;
        rig.add(QStringLiteral("B"), QStringLiteral("x"), 0.5, 0.0);
        rig.add(QStringLiteral("A"), QStringLiteral("y"), -0.5, 0.0);
        rig.add(QStringLiteral("C"), QStringLiteral("w"), 0.0, 0.0);
        // A second table, built straight from the library and not registered with the list. It
        // starts in library order with sorting off, unlike a table filled by the list's first
        // refill.
        MusicInfoTable table(rig.source->library);
        table.resize(400, 300);
        QCOMPARE(RecordingLister::titles(table.rowSongs()), words("B|A|C"));
        QVERIFY(!table.isSortingOn());
        QVERIFY(WidgetTest::showAndWait(&table));
        QHeaderView* header = table.tableView()->horizontalHeader();
        const QPoint onArtist(header->sectionViewportPosition(1) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, onArtist);
        // Artists w, x, y belong to C, B and A.
        QCOMPARE(RecordingLister::titles(table.rowSongs()), words("C|B|A"));
        QVERIFY(table.isSortingOn());
        // The false asks for the order of the given list. It has to undo the sort chosen by the
        // click as well as fill the rows, or the view would put C|B|A back.
        table.setMusicList(rig.source->library, false);
        QCOMPARE(RecordingLister::titles(table.rowSongs()), words("B|A|C"));
        QVERIFY(!table.isSortingOn());
    }

    void numbersSortAsNumbers()
    {
        TableRig rig;
        rig.add(QStringLiteral("a"), QStringLiteral("x"), 0.0, -0.2);
        rig.add(QStringLiteral("b"), QStringLiteral("x"), 0.0, -0.5);
        rig.add(QStringLiteral("c"), QStringLiteral("x"), 0.0, 0.1);
        rig.add(QStringLiteral("d"), QStringLiteral("x"), 0.0, -0.05);
        rig.announce();
        // Column 3 is valence. Compared as text, -0.05 would come before -0.2 and -0.5; as numbers
        // the order is -0.5, -0.2, -0.05, 0.1.
        rig.table.tableView()->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(rig.rows(), words("b|a|d|c"));
    }

    // Title and artist are the same in both songs, so any step that looked a song up by its text
    // would hit the wrong twin. The ids and values differ, and the checks compare record pointers.
    void twinSongsActSeparately()
    {
        TableRig rig;
        MusicInfo* first = rig.add(QStringLiteral("Same"), QStringLiteral("Twin"), 0.1, 0.1, 7);
        MusicInfo* second = rig.add(QStringLiteral("Same"), QStringLiteral("Twin"), 0.2, 0.2, 8);
        rig.announce();
        // With equal titles the sort leaves the songs in the order they were added.
        QCOMPARE(rig.table.songAt(0), first);
        QCOMPARE(rig.table.songAt(1), second);
        QVERIFY(WidgetTest::showAndWait(&rig.table));

        // A double click on the second row plays the second record.
        QSignalSpy doubleClicked(&rig.table, &MusicInfoTable::musicDoubleClicked);
        // play is overloaded, so the version taking a song has to be named for the connection.
        connect(&rig.table, &MusicInfoTable::musicDoubleClicked, &rig.list,
                qOverload<MusicInfo*>(&MusicListContainer::play));
        // A user's double click: press and release, then the double click and its release.
        QTest::mouseClick(rig.viewport(), Qt::LeftButton, Qt::NoModifier, rig.cell(1));
        QTest::mouseDClick(rig.viewport(), Qt::LeftButton, Qt::NoModifier, rig.cell(1));
        QTest::mouseRelease(rig.viewport(), Qt::LeftButton, Qt::NoModifier, rig.cell(1));
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(songIn(doubleClicked.at(0).at(0)), second);
        QCOMPARE(rig.source->current, second);
        QCOMPARE(rig.table.playingMusic(), second);

        // Next from the first goes on to the second, and from there wraps.
        QCOMPARE(rig.table.nextMusic(first), second);
        QCOMPARE(rig.table.nextMusic(second), first);

        // Edit AV on the second changes the second only, and persists it.
        connect(&rig.table, &MusicInfoTable::musicClassificationChanged, &rig.list,
                &MusicListContainer::persist);
        QSignalSpy changed(&rig.table, &MusicInfoTable::musicClassificationChanged);
        DialogRun run;
        // The order is dialog, menu, click: the right click opens the menu, the choice there opens
        // the dialog, and both answers must be waiting by then.
        answerEditDialog(&run, QStringLiteral("0.9"), QStringLiteral("-0.9"));
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, rig.cell(1));
        QCOMPARE(run.arousalShown, QStringLiteral("0.200"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(songIn(changed.at(0).at(0)), second);
        QCOMPARE(second->arousal(), 0.9);
        QCOMPARE(second->valence(), -0.9);
        // The twin must keep its own 0.1, even though title and artist match the edited song.
        QCOMPARE(first->arousal(), 0.1);
        QCOMPARE(first->valence(), 0.1);
        // The signal reached the list, which passed the song on to the source to be stored.
        QVERIFY(rig.source->calls.contains(QStringLiteral("persist Same")));

        // Reset on the first row asks for the first record.
        QSignalSpy reset(&rig.table, &MusicInfoTable::resetClassificationOf);
        // Asks for the row again, so the click does not depend on where the edit left the two
        // songs.
        const int firstRow = rig.table.rowOf(first);
        chooseInMenu(QStringLiteral("Reset Classification"));
        rightClick(rig, rig.cell(firstRow));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(songIn(reset.at(0).at(0)), first);
    }

    void contextMenuHoldsTheThreeActions()
    {
        TableRig rig;
        rig.add(QStringLiteral("Song"));
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QStringList entries;
        // No entry text is given: the menu's texts are collected and it is closed without a
        // choice.
        chooseInMenu(QString(), &entries);
        rightClick(rig, rig.cell(0));
        QCOMPARE(entries, words("Reset Classification|Show mood tracking|Edit AV"));
        QCOMPARE(rig.table.resetClassificationAction()->statusTip(),
                 QStringLiteral("Reset the classification of this song"));
        QCOMPARE(rig.table.showMoodtrackAction()->statusTip(),
                 QStringLiteral("Show the mood tracking visualization of this song"));
        QCOMPARE(rig.table.editAVAction()->statusTip(),
                 QStringLiteral("Edit the arousal and valence values of this song."));
    }

    void editAVShowsThreeDecimalsAndKeepsValuesOnPlainOK()
    {
        TableRig rig;
        MusicInfo* song = rig.add(QStringLiteral("Song"), QStringLiteral("x"), 0.3, -0.2);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QSignalSpy changed(&rig.table, &MusicInfoTable::musicClassificationChanged);
        DialogRun run;
        // Nothing is typed, so OK accepts the values as shown.
        answerEditDialog(&run);
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, rig.cell(0));
        QCOMPARE(run.arousalShown, QStringLiteral("0.300"));
        QCOMPARE(run.valenceShown, QStringLiteral("-0.200"));
        QVERIFY(!run.stayedOpen);
        // OK counts as a change even if the numbers are the same: the signal is sent once. Three
        // decimals hold 0.3 and -0.2 exactly as stored, so neither value shifts.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(song->arousal(), 0.3);
        QCOMPARE(song->valence(), -0.2);
    }

    // A null "typed" leaves the box alone, so the first two rows show that a plain OK stores the
    // rounded number on display: 0.12345 becomes 0.123 and -0.98765 becomes -0.988. The last row
    // shows that the bound itself is accepted.
    void editAVRoundsToThreeDecimals_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("written");
        QTest::newRow("stored value, plain OK") << 0.12345 << QString() << 0.123;
        QTest::newRow("stored value rounds up") << -0.98765 << QString() << -0.988;
        QTest::newRow("typed value") << 0.0 << QStringLiteral("0.45678") << 0.457;
        QTest::newRow("typed bound") << 0.0 << QStringLiteral("-1") << -1.0;
    }

    void editAVRoundsToThreeDecimals()
    {
        QFETCH(double, stored);
        QFETCH(QString, typed);
        QFETCH(double, written);
        TableRig rig;
        // The same number serves as arousal and valence, so one row of data checks the rounding of
        // both boxes.
        MusicInfo* song = rig.add(QStringLiteral("Song"), QStringLiteral("x"), stored, stored);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        DialogRun run;
        answerEditDialog(&run, typed, typed);
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, rig.cell(0));
        QVERIFY(!run.stayedOpen);
        QCOMPARE(song->arousal(), written);
        QCOMPARE(song->valence(), written);
        // The table must show the rounded value at once, without a new announce().
        QCOMPARE(rig.model()->index(0, 2).data().toString(), QString::number(written, 'g', 6));
    }

    // The literals "" and QString() differ here: "" arrives as an empty, not null string and
    // clears the box, while QString() leaves the other box with its valid value. Each row thus has
    // a single wrong box, and the message must name it.
    void editAVRefusesBadInput_data()
    {
        QTest::addColumn<QString>("arousal");
        QTest::addColumn<QString>("valence");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number")
            << "abc" << QString() << "Arousal: \"abc\" is not a number. Enter a value from -1 to 1.";
        QTest::newRow("above 1") << "1.5" << QString()
                                 << "Arousal: 1.5 is outside the range from -1 to 1.";
        QTest::newRow("below -1") << QString() << "-2"
                                  << "Valence: -2 is outside the range from -1 to 1.";
        QTest::newRow("empty") << "" << QString() << "Arousal: enter a value from -1 to 1.";
        QTest::newRow("a lone minus") << "-" << QString()
                                      << "Arousal: \"-\" is not a number. Enter a value from -1 to 1.";
    }

    void editAVRefusesBadInput()
    {
        QFETCH(QString, arousal);
        QFETCH(QString, valence);
        QFETCH(QString, message);
        TableRig rig;
        MusicInfo* song = rig.add(QStringLiteral("Song"), QStringLiteral("x"), 0.25, -0.25);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QSignalSpy changed(&rig.table, &MusicInfoTable::musicClassificationChanged);
        DialogRun run;
        answerEditDialog(&run, arousal, valence);
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, rig.cell(0));
        QVERIFY(run.stayedOpen);
        QCOMPARE(run.message, message);
        // A refused OK followed by Cancel must leave no trace: no signal, and both stored values
        // as they were.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(song->arousal(), 0.25);
        QCOMPARE(song->valence(), -0.25);
    }

    // Enter takes another way into the dialog than a click on OK. It must be checked in the same
    // manner, and a refusal must leave the dialog usable for a second try.
    void enterWithBadInputKeepsTheDialogOpen()
    {
        TableRig rig;
        MusicInfo* song = rig.add(QStringLiteral("Song"), QStringLiteral("x"), 0.25, -0.25);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QString message;
        bool openAfterEnter = false;
        // Capturing by reference works because the right click below returns after the dialog has
        // closed, while these locals still exist.
        WidgetTest::whenModal([&](QWidget* modal) {
            auto* box = modal->findChild<QDoubleSpinBox*>(QStringLiteral("arousaDoubleSpinBox"));
            QLineEdit* edit = box->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("x1"));
            QTest::keyClick(edit, Qt::Key_Return);
            // Visibility and message are read between the two tries, as the second Enter closes
            // the dialog.
            openAfterEnter = modal->isVisible();
            message = modal->findChild<QLabel*>(QStringLiteral("messageLabel"))->text();
            // Corrected, Enter stores it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("0.5"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, rig.cell(0));
        QVERIFY(openAfterEnter);
        QVERIFY2(message.contains(QStringLiteral("\"x1\" is not a number")), qPrintable(message));
        QCOMPARE(song->arousal(), 0.5);
        // Valence was not typed over, so accepting the dialog must store it unchanged.
        QCOMPARE(song->valence(), -0.25);
    }

    void cancelledEditChangesNothing()
    {
        TableRig rig;
        MusicInfo* song = rig.add(QStringLiteral("Song"), QStringLiteral("x"), 0.25, -0.25);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QSignalSpy changed(&rig.table, &MusicInfoTable::musicClassificationChanged);
        WidgetTest::whenModal([](QWidget* modal) {
            auto* box = modal->findChild<QDoubleSpinBox*>(QStringLiteral("arousaDoubleSpinBox"));
            // The new number is in the box alone; the song takes it on OK. Escape must therefore
            // drop it and send no signal.
            box->setValue(0.75);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, rig.cell(0));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(song->arousal(), 0.25);
    }

    void menuBelowTheLastRow()
    {
        TableRig rig;
        rig.add(QStringLiteral("Only"), QStringLiteral("x"), 0.5, 0.5, 3);
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        // Five pixels above the bottom of the viewport, far below the single row, so the click
        // meets no song. The menu opens all the same, and each action has to cope with having
        // none.
        const QPoint below(rig.cell(0).x(), rig.viewport()->height() - 5);
        QSignalSpy reset(&rig.table, &MusicInfoTable::resetClassificationOf);
        chooseInMenu(QStringLiteral("Reset Classification"));
        rightClick(rig, below);
        QCOMPARE(reset.count(), 0);

        // Edit does nothing: no dialog opens.
        chooseInMenu(QStringLiteral("Edit AV"));
        rightClick(rig, below);
        // Nothing was armed to answer a dialog, and none may be left open.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        chooseInMenu(QStringLiteral("Show mood tracking"));
        rightClick(rig, below);
        QLabel* window = findMoodtrackWindow();
        QVERIFY(window);
        // Without a song, mood tracking falls back to the default image.
        QCOMPARE(window->property("imagePath").toString(),
                 QStringLiteral("resources/moodtrack/default.PNG"));
        QVERIFY(!window->pixmap(Qt::ReturnByValue).isNull());
        window->close();
    }

    void moodtrackShowsTheSongsOwnImage()
    {
        TableRig rig;
        rig.add(QStringLiteral("Imaged"), QStringLiteral("x"), 0.5, 0.5, 41);
        rig.add(QStringLiteral("Plain"), QStringLiteral("x"), 0.5, 0.5, 42);
        rig.announce();
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // Saved before the menu is used, since the window picks its image when it opens. The size
        // of 40 by 20 is checked below to show that this very file was loaded.
        QVERIFY(image.save(QStringLiteral("resources/moodtrack/41.PNG"), "PNG"));
        QVERIFY(WidgetTest::showAndWait(&rig.table));

        chooseInMenu(QStringLiteral("Show mood tracking"));
        rightClick(rig, rig.cell(0));
        QLabel* window = findMoodtrackWindow();
        QVERIFY(window);
        QCOMPARE(window->property("imagePath").toString(),
                 QStringLiteral("resources/moodtrack/41.PNG"));
        QCOMPARE(window->pixmap(Qt::ReturnByValue).size(), QSize(40, 20));
        // Closed before the next one opens, because findMoodtrackWindow() returns the first
        // visible window it meets.
        window->close();

        chooseInMenu(QStringLiteral("Show mood tracking"));
        // Song 42 has no image file of its own, so the default one is shown.
        rightClick(rig, rig.cell(1));
        window = findMoodtrackWindow();
        QVERIFY(window);
        QCOMPARE(window->property("imagePath").toString(),
                 QStringLiteral("resources/moodtrack/default.PNG"));
        window->close();
        // The working directory is shared by all tests here, so the image is removed again.
        QFile::remove(QStringLiteral("resources/moodtrack/41.PNG"));
    }

    void moodtrackWindowsCloseWithTheTable()
    {
        // A QPointer turns null when its object is deleted, so it can be read after the table is
        // gone.
        QPointer<QLabel> left;
        {
            TableRig rig;
            rig.add(QStringLiteral("Song"), QStringLiteral("x"), 0.5, 0.5, 5);
            rig.announce();
            QVERIFY(WidgetTest::showAndWait(&rig.table));
            chooseInMenu(QStringLiteral("Show mood tracking"));
            rightClick(rig, rig.cell(0));
            left = findMoodtrackWindow();
            QVERIFY(left);
        }
        // Checked directly after the scope ends, with no event loop in between: the image window
        // has to be deleted along with the table, not scheduled for later.
        QVERIFY(left.isNull());
    }

    void marksFollowTheirSongs()
    {
        TableRig rig;
        MusicInfo* a = rig.add(QStringLiteral("A"));
        MusicInfo* b = rig.add(QStringLiteral("B"));
        MusicInfo* c = rig.add(QStringLiteral("C"));
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        const QColor blue(102, 157, 216);
        // Background is read from column 0 and text colour from column 1, so the checks cover more
        // than one cell of the marked row.
        auto background = [&](int row) {
            return rig.model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        };
        auto foreground = [&](int row) {
            return rig.model()->index(row, 1).data(Qt::ForegroundRole).value<QBrush>().color();
        };

        QTest::mouseClick(rig.viewport(), Qt::LeftButton, Qt::NoModifier, rig.cell(0));
        QCOMPARE(rig.table.selectedMusic(), a);
        // Selecting from code marks the row with colour and drops the user's selection; a click
        // does the reverse. One of the two states is on show at a time in this test.
        rig.table.selectMusic(b);
        QCOMPARE(rig.table.markedMusic(), b);
        QCOMPARE(background(1), blue);
        QCOMPARE(foreground(1), QColor(Qt::white));
        QVERIFY(!rig.model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        // The mark replaces the selection.
        QCOMPARE(rig.table.selectedMusic(), nullptr);

        // Survives refills, also while hidden by a search.
        rig.list.updateFilder(QStringLiteral("C"));
        QCOMPARE(rig.rows(), words("C"));
        // The mark is hidden, not lost: the table remembers its song while no row shows it, and
        // the next refill paints it again.
        QVERIFY(!rig.table.isMarkShown());
        rig.list.updateFilder(QString());
        QCOMPARE(rig.table.markedMusic(), b);
        QCOMPARE(background(1), blue);

        // Selecting a song that is not on show leaves the mark where it was.
        rig.list.updateFilder(QStringLiteral("B"));
        // C is filtered out at this point, so there is no row to mark and B keeps the mark.
        rig.table.selectMusic(c);
        QCOMPARE(rig.table.markedMusic(), b);

        // A click on a row clears the mark and chooses that row's song.
        rig.list.updateFilder(QString());
        QSignalSpy clicked(&rig.table, &MusicInfoTable::musicSingleClicked);
        QTest::mouseClick(rig.viewport(), Qt::LeftButton, Qt::NoModifier, rig.cell(2));
        QCOMPARE(rig.table.markedMusic(), nullptr);
        QVERIFY(!rig.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(songIn(clicked.at(0).at(0)), c);

        // Bold moves with display().
        rig.table.display(a);
        rig.table.display(c);
        QVERIFY(!rig.model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
        // 75 is QFont::Bold on the weight scale of Qt 5; Qt 6 numbers its weights differently.
        QCOMPARE(rig.model()->index(2, 0).data(Qt::FontRole).value<QFont>().weight(), 75);
    }

    // The table remembers the playing and the marked song as records. When the source removes a
    // song, both must be dropped, or they would go on naming a song that has left the library.
    void removedSongsLeaveTheMarks()
    {
        TableRig rig;
        MusicInfo* a = rig.add(QStringLiteral("A"));
        MusicInfo* b = rig.add(QStringLiteral("B"));
        rig.announce();
        rig.table.display(a);
        rig.table.selectMusic(a);
        // No announce() is needed: the removal itself makes the table refill.
        rig.source->removeSongs({a});
        QCOMPARE(rig.rows(), words("B"));
        QCOMPARE(rig.table.playingMusic(), nullptr);
        QCOMPARE(rig.table.markedMusic(), nullptr);
        QCOMPARE(rig.table.firstMusic(), b);
    }

    void keyboardDrivesTheTable()
    {
        TableRig rig;
        for (const char* title : {"A", "B", "C"})
            rig.add(QString::fromLatin1(title));
        rig.announce();
        QVERIFY(WidgetTest::showAndWait(&rig.table));
        QTableView* view = rig.table.tableView();
        view->setFocus();
        QSignalSpy chosen(&rig.table, &MusicInfoTable::musicSingleClicked);
        QSignalSpy played(&rig.table, &MusicInfoTable::musicDoubleClicked);
        // Focus puts the cursor on the top row; Down goes to the second.
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(rig.table.selectedMusic()->title(), QStringLiteral("B"));
        // Setting the focus placed the cursor on row 0 without choosing a song; the count of 1
        // comes from the Down key.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(songIn(chosen.last().at(0))->title(), QStringLiteral("B"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(songIn(chosen.last().at(0))->title(), QStringLiteral("A"));
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(songIn(chosen.last().at(0))->title(), QStringLiteral("C"));
        // Return stands for a double click, so it sends the same signal and plays the current
        // song.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(played.count(), 1);
        QCOMPARE(songIn(played.at(0).at(0))->title(), QStringLiteral("C"));

        // Shift+F10 opens the context menu on the current row.
        QSignalSpy reset(&rig.table, &MusicInfoTable::resetClassificationOf);
        // The menu answer has to be armed anew for each opening, here and before the Menu key
        // below.
        chooseInMenu(QStringLiteral("Reset Classification"));
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(songIn(reset.at(0).at(0))->title(), QStringLiteral("C"));

        // So does the Menu key: the platform sends the focus widget a keyboard
        // context-menu event (with the position of its input cursor).
        chooseInMenu(QStringLiteral("Reset Classification"));
        // The position lies in the top left corner, away from C's row. Getting C back proves that
        // a keyboard request goes by the current row and not by the position in the event.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  view->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(view, &menuKey);
        QCOMPARE(reset.count(), 2);
        QCOMPARE(songIn(reset.at(1).at(0))->title(), QStringLiteral("C"));
    }

    void closingSchedulesDeletion()
    {
        // The table deletes itself after being closed, so it has to live on the heap here. The
        // deletion waits for the event loop, which is why the check is repeated until the pointer
        // is null.
        QPointer<MusicInfoTable> table = new MusicInfoTable(MusicInfoList());
        table->show();
        table->close();
        QTRY_VERIFY(table.isNull());
    }

private:
    // Searches the application's top-level windows, as the image opens in a window of its own. The
    // test for visibility skips those already closed but not yet deleted. Returns null if there is
    // none.
    static QLabel* findMoodtrackWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("moodtrackWindow") && widget->isVisible())
                return qobject_cast<QLabel*>(widget);
        }
        return nullptr;
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestSongTable)
#include "tst_songtable.moc"
