/*
 * Drives a SearchBar with simulated keys and clicks and checks its text, its signals and the place
 * of its clear button. What matters throughout is textEdited: the song list filters on that
 * signal, so each way of clearing the bar has to send it with an empty string. The last test
 * closes the circle: edits go from the bar to the list, the list refills the table, and a clearing
 * of filters in the list comes back to empty the bar.
 */
#include "FakeSongListSource.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "RecordingLister.h"
#include "SearchBar.h"
#include "WidgetTestSupport.h"

#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The search bar: its clear button, and its edits reaching the
// song table through the song list as the main window wires them.
class TestSearchBar : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyWithHint()
    {
        SearchBar bar;
        QCOMPARE(bar.toolTip(), QStringLiteral("Write here for instantaneous music search"));
        // The hint is the same text in both places, so the two change together.
        QCOMPARE(bar.placeholderText(), bar.toolTip());
        QCOMPARE(bar.font().pointSize(), 10);
        QVERIFY(bar.clearButtonWidget()->isHidden());
        QVERIFY(!bar.clearButtonWidget()->icon().isNull());
        QCOMPARE(bar.clearButtonWidget()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!bar.clearButtonWidget()->toolTip().isEmpty());
    }

    void buttonShowsWhileThereIsText()
    {
        SearchBar bar;
        QVERIFY(WidgetTest::showAndWait(&bar));
        QTest::keyClick(&bar, Qt::Key_R);
        QVERIFY(bar.clearButtonWidget()->isVisible());
        QTest::keyClick(&bar, Qt::Key_O);
        QTest::keyClick(&bar, Qt::Key_Backspace);
        // Two letters were typed and one removed: "r" is left, so the button stays until the
        // second Backspace.
        QVERIFY(bar.clearButtonWidget()->isVisible());
        QTest::keyClick(&bar, Qt::Key_Backspace);
        QVERIFY(!bar.clearButtonWidget()->isVisible());
    }

    void clearButtonEmitsOneEmptyEdit()
    {
        SearchBar bar;
        QVERIFY(WidgetTest::showAndWait(&bar));
        QTest::keyClicks(&bar, QStringLiteral("rock"));
        // The spies start after the typing, so the four edits of "rock" aren't counted and both
        // counts below stem from the click alone.
        QSignalSpy edited(&bar, &QLineEdit::textEdited);
        QSignalSpy changed(&bar, &QLineEdit::textChanged);
        QToolButton* button = bar.clearButtonWidget();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCOMPARE(bar.text(), QString());
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), QString());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!button->isVisible());
    }

    // QLineEdit emits textEdited for user input but not for setText(), and textChanged stays
    // silent when the text is already empty. clearText() therefore has to emit the edit itself,
    // even on an empty bar, or a filter listening to it would not be lifted.
    void clearTextAlwaysEmitsAnEmptyEdit()
    {
        SearchBar bar;
        QSignalSpy edited(&bar, &QLineEdit::textEdited);
        bar.clearText();
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), QString());
        // setText() adds nothing to the spy, so the count goes from 1 to 2 through the second
        // clearText() alone.
        bar.setText(QStringLiteral("jazz"));
        bar.clearText();
        QCOMPARE(bar.text(), QString());
        QCOMPARE(edited.count(), 2);
    }

    void escapeClears()
    {
        SearchBar bar;
        QTest::keyClicks(&bar, QStringLiteral("pop"));
        QSignalSpy edited(&bar, &QLineEdit::textEdited);
        QTest::keyClick(&bar, Qt::Key_Escape);
        QCOMPARE(bar.text(), QString());
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), QString());
    }

    void buttonSitsInsideTheRightEdge()
    {
        SearchBar bar;
        bar.resize(300, bar.sizeHint().height());
        QVERIFY(WidgetTest::showAndWait(&bar));
        bar.setText(QStringLiteral("x"));
        QToolButton* button = bar.clearButtonWidget();
        const int frame = bar.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const QSize hint = button->sizeHint();
        // With a bar 300 wide, a frame of 2 and a button 16 wide, x is 300 - 1 - 2 - 16 = 281. In
        // a bar 24 high a button 16 high sits at y = 4.
        QCOMPARE(button->x(), bar.width() - 1 - frame - hint.width());
        QCOMPARE(button->y(), (bar.height() - hint.height()) / 2);
        QVERIFY(bar.rect().contains(button->geometry()));
        // The padding keeps typed text from running under the button: 16 + 2 + 1 = 19 pixels with
        // the same sizes. The minimum height leaves room for button and frame, here 16 + 4 + 2 =
        // 22.
        QCOMPARE(bar.styleSheet(), QStringLiteral("QLineEdit { padding-right: %1px; } ")
                                       .arg(hint.width() + frame + 1));
        QVERIFY(bar.minimumSize().height() >= hint.height() + 2 * frame + 2);
    }

    void typingFiltersTheTableThroughTheSongList()
    {
        // The list takes ownership of the source; the raw pointer is kept to add songs and emit
        // its signal, and is valid as long as the list lives.
        auto* source = new FakeSongListSource;
        MusicListContainer list{std::unique_ptr<SongListSource>(source)};
        MusicInfoTable table{MusicInfoList()};
        list.addMusicLister(&table);
        for (const char* title : {"Rock me", "Roses", "Blue", "Rockabilly"})
            source->addSong(QString::fromLatin1(title), QStringLiteral("band"), 0.0, 0.0);
        emit source->newMusicsAvailable();
        SearchBar bar;
        // The two connections form a loop: clearing the filters makes the bar send an empty edit,
        // which comes back to the list as an empty search.
        connect(&bar, &QLineEdit::textEdited, &list, &MusicListContainer::updateFilder);
        connect(&list, &MusicListContainer::allFiltersCleared, &bar, &SearchBar::clearText);

        QTest::keyClicks(&bar, QStringLiteral("ro"));
        QCOMPARE(RecordingLister::titles(table.rowSongs()),
                 words("Rock me|Rockabilly|Roses"));
        QTest::keyClicks(&bar, QStringLiteral("ck"));
        QCOMPARE(RecordingLister::titles(table.rowSongs()), words("Rock me|Rockabilly"));
        QTest::keyClick(&bar, Qt::Key_Backspace);
        QTest::keyClick(&bar, Qt::Key_Backspace);
        // Two Backspaces turn "rock" into "ro", and Roses comes back as the third row.
        QCOMPARE(table.rowCount(), 3);
        QTest::mouseClick(bar.clearButtonWidget(), Qt::LeftButton);
        QCOMPARE(table.rowCount(), 4);

        // Clearing all filters in the song list clears the bar and lifts the search.
        QTest::keyClicks(&bar, QStringLiteral("blue"));
        QCOMPARE(table.rowCount(), 1);
        list.clearAllFilters();
        QCOMPARE(bar.text(), QString());
        QCOMPARE(table.rowCount(), 4);
        // The search is set without the bar here, to show that the list still filters after the
        // clearing.
        list.updateFilder(QStringLiteral("ro"));
        QCOMPARE(table.rowCount(), 3);
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestSearchBar)
#include "tst_searchbar.moc"
