/*
 * Drives the folder, settings and valence/arousal dialogs through their child widgets, with mouse
 * clicks and typed keys, and then reads the results back from the dialogs' own getters. Child
 * widgets are found by object name, so those names are part of what the tests depend on. Each test
 * builds its own dialog and shares no state with the others. The checks centre on what a dialog
 * hands back after a change, a refused value or a close, and on widgets that mirror one another.
 */
#include "AVEditDialog.h"
#include "DefinitionsDialog.h"
#include "FoldersManagerDialog.h"
#include "MusicInfo.h"
#include "WidgetTestSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The folder dialog with the directory chooser answered from a list.
class AnsweredFoldersDialog : public FoldersManagerDialog
{
public:
    using FoldersManagerDialog::FoldersManagerDialog;
    // Used up from the front, one for each chooser opened. An empty string, or an empty list,
    // stands for a cancelled chooser.
    QStringList answers;
    // The start directory of each chooser, in the order they were opened.
    QStringList asked;

protected:
    QString askForDirectory(const QString& start) override
    {
        asked << start;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// Ends the whole program when the name is not found, so callers can use the result without a null
// check. The search also covers nested children.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Types `text` over the contents of a spin box.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    // Keys go to the line edit inside the box, one character at a time, so the box also sees the
    // texts on the way: empty, then 6, then 60. Checks after the call concern the final text.
    QLineEdit* edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// The folder, settings and AV dialogs.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void foldersDialogLooks()
    {
        FoldersManagerDialog dialog({QStringLiteral("/music/a"), QStringLiteral("/music/b")});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Folders"));
        QCOMPARE(dialog.size(), QSize(488, 266));
        QCOMPARE(child<QPushButton>(&dialog, "addPushButton")->text(), QStringLiteral("Add"));
        QCOMPARE(child<QPushButton>(&dialog, "removeButton")->text(), QStringLiteral("Remove"));
        // listedFolders() is what the list shows now, and folders() also keeps removed ones. The
        // two agree until something is removed.
        QCOMPARE(dialog.listedFolders(), words("/music/a|/music/b"));
        QCOMPARE(dialog.folders(), words("/music/a|/music/b"));
        QVERIFY(dialog.removedFolders().isEmpty());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!child<QPushButton>(&dialog, "addPushButton")->toolTip().isEmpty());
        QVERIFY(!child<QPushButton>(&dialog, "removeButton")->toolTip().isEmpty());
    }

    void addingListsEveryAnswer()
    {
        // A real directory is needed, because the dialog does not add a path that does not exist.
        QTemporaryDir music;
        const QString one = music.path();
        AnsweredFoldersDialog dialog({QStringLiteral("/music/a")});
        // One answer for each of the five clicks below: the same folder twice, a cancel, the root
        // and a missing path.
        dialog.answers = QStringList{one, one, QString(), QStringLiteral("/"),
                          music.filePath(QStringLiteral("missing"))};
        auto* add = child<QPushButton>(&dialog, "addPushButton");
        for (int i = 0; i < 5; ++i)
            click(add);
        // The same folder twice is listed twice; a cancel, "/" and a missing path add nothing.
        QCOMPARE(dialog.listedFolders(), (QStringList() << QStringLiteral("/music/a") << one << one));
        QCOMPARE(dialog.folders(), (QStringList() << QStringLiteral("/music/a") << one << one));
        // Each chooser starts at the last folder of the list.
        QCOMPARE(dialog.asked, (QStringList() << QStringLiteral("/music/a") << one << one << one << one));

        // With no folder in the list to start from, the chooser opens at the current directory.
        AnsweredFoldersDialog empty{QStringList()};
        click(child<QPushButton>(&empty, "addPushButton"));
        QCOMPARE(empty.asked, words("."));
    }

    void removingListsEachFolderOnce()
    {
        QTemporaryDir music;
        // /music/a is listed twice from the start, so that removing both rows can show that
        // removedFolders() names it once.
        AnsweredFoldersDialog dialog(
            {QStringLiteral("/music/a"), QStringLiteral("/music/b"), QStringLiteral("/music/a")});
        dialog.answers = QStringList(music.path());
        auto* list = child<QListWidget>(&dialog, "fileListWidget");
        auto* remove = child<QPushButton>(&dialog, "removeButton");

        // No current row: nothing happens.
        click(remove);
        QCOMPARE(dialog.listedFolders().size(), 3);

        click(child<QPushButton>(&dialog, "addPushButton"));
        // Remove the folder just added, then /music/a twice (it was listed twice).
        list->setCurrentRow(3);
        click(remove);
        // Row 0 is the first /music/a. Once it is gone the list is /music/b, /music/a, which puts
        // the second one at row 1.
        list->setCurrentRow(0);
        click(remove);
        QCOMPARE(dialog.listedFolders(), words("/music/b|/music/a"));
        list->setCurrentRow(1);
        // The Delete key in the list does what the button does.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(dialog.listedFolders(), words("/music/b"));
        // In the order of removal: the added folder went first, and the second removal of /music/a
        // adds no further entry.
        QCOMPARE(dialog.removedFolders(), (QStringList() << music.path() << QStringLiteral("/music/a")));
        // folders() keeps what was removed: the start list and every folder added.
        QCOMPARE(dialog.folders(),
                 (QStringList() << QStringLiteral("/music/a") << QStringLiteral("/music/b") << QStringLiteral("/music/a") << music.path()));
    }

    void foldersDialogOkAndCancel()
    {
        FoldersManagerDialog dialog({QStringLiteral("/music/a")});
        auto* buttons = child<QDialogButtonBox>(&dialog, "buttonBox");
        // The click has to be arranged before exec(), which does not return until the dialog is
        // closed.
        WidgetTest::whenModal([buttons](QWidget*) { click(buttons->button(QDialogButtonBox::Ok)); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        WidgetTest::whenModal(
            [buttons](QWidget*) { click(buttons->button(QDialogButtonBox::Cancel)); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    void definitionsDialogLooks()
    {
        DefinitionsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Definitions"));
        QVERIFY(dialog.width() >= 400 && dialog.height() >= 300);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(child<QSlider>(&dialog, "nHorizontalSlider")->minimum(), 1);
        // The slider ends at 40 but the box goes on to 99, so the two cannot mirror each other
        // over the whole range.
        QCOMPARE(child<QSlider>(&dialog, "nHorizontalSlider")->maximum(), 40);
        QCOMPARE(child<QSlider>(&dialog, "thresholdHorizontalSlider")->maximum(), 100);
        QCOMPARE(child<QSpinBox>(&dialog, "nSpinBox")->maximum(), 99);
        auto* threshold = child<QDoubleSpinBox>(&dialog, "thresholdDoubleSpinBox");
        QCOMPARE(threshold->decimals(), 2);
        QCOMPARE(threshold->singleStep(), 0.01);
        QCOMPARE(threshold->maximum(), 1.0);
    }

    void sizeBoxAndSliderFollowEachOther()
    {
        DefinitionsDialog dialog;
        QVERIFY(WidgetTest::showAndWait(&dialog));
        auto* box = child<QSpinBox>(&dialog, "nSpinBox");
        auto* slider = child<QSlider>(&dialog, "nHorizontalSlider");
        dialog.setPlaylistSize(20);
        QCOMPARE(slider->value(), 20);

        typeInto(box, QStringLiteral("60"));
        // The slider stops at its maximum of 40, and that must not flow back into the box: the
        // playlist size stays 60. The same holds at the lower end, where the box says 0 and the
        // slider stands at 1.
        QCOMPARE(slider->value(), 40);
        QCOMPARE(dialog.playlistSize(), 60);
        typeInto(box, QStringLiteral("0"));
        QCOMPARE(dialog.playlistSize(), 0);
        QCOMPARE(slider->value(), 1);

        // Dragging the slider, and moving it with keys, sets the box.
        slider->setSliderDown(true);
        slider->setSliderPosition(12);
        slider->setSliderDown(false);
        QCOMPARE(dialog.playlistSize(), 12);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(dialog.playlistSize(), 13);
        // End jumps to the slider's maximum, so the box now follows down to 40.
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(dialog.playlistSize(), 40);
    }

    void thresholdBoxAndSliderFollowEachOther()
    {
        DefinitionsDialog dialog;
        QVERIFY(WidgetTest::showAndWait(&dialog));
        auto* box = child<QDoubleSpinBox>(&dialog, "thresholdDoubleSpinBox");
        auto* slider = child<QSlider>(&dialog, "thresholdHorizontalSlider");
        // The slider counts whole hundredths, so 0.35 shows as 35.
        dialog.setThreshold(0.35);
        QCOMPARE(slider->value(), 35);
        typeInto(box, QStringLiteral("0.5"));
        QCOMPARE(slider->value(), 50);
        QCOMPARE(dialog.threshold(), 0.5);
        // 0.29 is 28.99... hundredths in binary: the slider shows 29.
        box->setValue(0.29);
        QCOMPARE(slider->value(), 29);

        slider->setSliderDown(true);
        slider->setSliderPosition(42);
        slider->setSliderDown(false);
        QCOMPARE(box->value(), 0.42);
        QCOMPARE(dialog.threshold(), 0.42);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(dialog.threshold(), 0.41);
        // A page step is 5 hundredths, which takes 0.41 to 0.46.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(dialog.threshold(), 0.46);
    }

    void everyCloseHandsTheValuesOver_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "closebox";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Enter") << "enter";
    }

    void everyCloseHandsTheValuesOver()
    {
        QFETCH(QString, how);
        DefinitionsDialog dialog;
        dialog.setPlaylistSize(20);
        dialog.setThreshold(0.35);
        QVERIFY(WidgetTest::showAndWait(&dialog));
        // Starting values that the dialog will not report here, so a signal that did not arrive
        // shows up in the comparisons.
        int sizeAtClose = -1;
        double thresholdAtClose = -1.0;
        DefinitionsDialog* reported = nullptr;
        // The values are read inside the handler because a receiver of closed() takes them at that
        // moment. Reading them after the close would not show whether they were ready in time.
        connect(&dialog, &DefinitionsDialog::closed, this, [&](DefinitionsDialog* d) {
            reported = d;
            sizeAtClose = d->playlistSize();
            thresholdAtClose = d->threshold();
        });
        QSignalSpy closed(&dialog, &DefinitionsDialog::closed);
        // Both values differ from the 20 and 0.35 set above, so a dialog that handed over its old
        // values would fail. Cancel and Escape hand over the typed values just as OK does.
        typeInto(child<QSpinBox>(&dialog, "nSpinBox"), QStringLiteral("7"));
        typeInto(child<QDoubleSpinBox>(&dialog, "thresholdDoubleSpinBox"),
                 QStringLiteral("0.25"));

        // Each row closes the dialog by one route. The close box goes through the window handle,
        // as a close from the window system does, and the two keys are sent to the spin box, which
        // must let them through to the dialog.
        if (how == QLatin1String("ok"))
            click(child<QPushButton>(&dialog, "okButton"));
        else if (how == QLatin1String("cancel"))
            click(child<QPushButton>(&dialog, "cancelButton"));
        else if (how == QLatin1String("closebox"))
            dialog.windowHandle()->close();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(child<QSpinBox>(&dialog, "nSpinBox"), Qt::Key_Escape);
        else
            QTest::keyClick(child<QSpinBox>(&dialog, "nSpinBox"), Qt::Key_Return);

        // Waits because a close through the window handle may be delivered by the event loop. The
        // count must be exactly one, so a route that reported twice would not pass.
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(reported, &dialog);
        QCOMPARE(sizeAtClose, 7);
        QCOMPARE(thresholdAtClose, 0.25);
    }

    void theMoreTabShowsAndHandsOverEverySwitch()
    {
        DefinitionsDialog dialog;
        FeatureSwitches given;
        given.showTempo = true;
        given.mediaControls = true;
        dialog.setSwitches(given);
        QVERIFY(WidgetTest::showAndWait(&dialog));
        QVERIFY(child<QCheckBox>(&dialog, "showTempoCheckBox")->isChecked());
        QVERIFY(!child<QCheckBox>(&dialog, "moreFormatsCheckBox")->isChecked());
        // Compares the whole set, so switches without a check of their own above must survive the
        // round trip as well.
        QCOMPARE(dialog.switches(), given);

        // The check boxes sit on the second tab, which has to be in front before they can be
        // clicked.
        child<QTabWidget>(&dialog, "tabWidget")->setCurrentIndex(1);
        click(child<QCheckBox>(&dialog, "showTempoCheckBox"));
        click(child<QCheckBox>(&dialog, "guardedRetrainCheckBox"));
        // Built from the given set, so mediaControls, which is not clicked, must still be on.
        FeatureSwitches expected = given;
        expected.showTempo = false;
        expected.guardedRetrain = true;
        QCOMPARE(dialog.switches(), expected);
    }

    void valuesTheBoxesCannotShowGoBackUnchanged_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("threshold");
        QTest::newRow("no limit") << -1 << 0.35;
        // 150 is above the size box's 99 and 1.5 above the threshold's 1.0. In the next row 0.355
        // has a third decimal, where the box keeps two.
        QTest::newRow("above the box") << 150 << 1.5;
        QTest::newRow("finer than the box") << 20 << 0.355;
    }

    void valuesTheBoxesCannotShowGoBackUnchanged()
    {
        QFETCH(int, size);
        QFETCH(double, threshold);
        DefinitionsDialog dialog;
        // The boxes can hold only a clamped or rounded form of these values, so the dialog has to
        // keep what it was given and return that until the user edits.
        dialog.setPlaylistSize(size);
        dialog.setThreshold(threshold);
        QVERIFY(WidgetTest::showAndWait(&dialog));
        // Opened and closed without a change: the settings stay as they were.
        click(child<QPushButton>(&dialog, "cancelButton"));
        QCOMPARE(dialog.playlistSize(), size);
        QCOMPARE(dialog.threshold(), threshold);
        // A change is taken as typed.
        dialog.setPlaylistSize(size);
        typeInto(child<QSpinBox>(&dialog, "nSpinBox"), QStringLiteral("9"));
        QCOMPARE(dialog.playlistSize(), 9);
    }

    void avDialogBoxes()
    {
        AVEditDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Affectune"));
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        // The name is looked up exactly as spelled here, so it must match the dialog's object name
        // letter for letter.
        auto* arousal = child<QDoubleSpinBox>(&dialog, "arousaDoubleSpinBox");
        auto* valence = child<QDoubleSpinBox>(&dialog, "valenceDoubleSpinBox");
        QCOMPARE(arousal->decimals(), 3);
        QCOMPARE(valence->decimals(), 3);
        QCOMPARE(arousal->singleStep(), 0.01);
        QCOMPARE(valence->singleStep(), 0.001);
        QCOMPARE(arousal->minimum(), -1.0);
        QCOMPARE(arousal->maximum(), 1.0);

        dialog.setArousal(0.3);
        dialog.setValence(-0.2);
        QCOMPARE(arousal->text(), QStringLiteral("0.300"));
        QCOMPARE(valence->text(), QStringLiteral("-0.200"));
        // Rounded to the box's three decimals this is 0.123. One step up adds 0.01 and gives
        // 0.133, while valence moves by 0.001, from -0.2 to -0.199.
        dialog.setArousal(0.12345);
        QCOMPARE(dialog.arousal(), 0.123);
        QTest::keyClick(arousal, Qt::Key_Up);
        QCOMPARE(dialog.arousal(), 0.133);
        QTest::keyClick(valence, Qt::Key_Up);
        QCOMPARE(dialog.valence(), -0.199);
        // Out-of-range values set by the program are clamped to the range.
        dialog.setValence(3.0);
        QCOMPARE(dialog.valence(), 1.0);
    }

    void avDialogSaysWhyAValueIsRefused()
    {
        AVEditDialog dialog;
        dialog.setArousal(0.1);
        dialog.setValence(0.2);
        QVERIFY(WidgetTest::showAndWait(&dialog));
        auto* arousal = child<QDoubleSpinBox>(&dialog, "arousaDoubleSpinBox");
        auto* valence = child<QDoubleSpinBox>(&dialog, "valenceDoubleSpinBox");
        auto* ok = child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
        arousal->setFocus();
        typeInto(arousal, QStringLiteral("1.01"));
        // What is typed stays, and OK refuses it with a reason.
        QCOMPARE(arousal->text(), QStringLiteral("1.01"));
        click(ok);
        // The dialog being visible is what proves the refusal, because result() is Rejected before
        // any button is pressed too.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.message(), QStringLiteral("Arousal: 1.01 is outside the range from -1 to 1."));

        // Leaving the box keeps the text and says why too.
        typeInto(arousal, QStringLiteral("1,5x"));
        // Moving the focus away is enough to bring up the message, without pressing OK. Text that
        // is not a number gets a different message from a number out of range.
        valence->setFocus();
        QCOMPARE(arousal->text(), QStringLiteral("1,5x"));
        QCOMPARE(dialog.message(),
                 QStringLiteral("Arousal: \"1,5x\" is not a number. Enter a value from -1 to 1."));

        // Corrected, the message goes and OK closes.
        typeInto(arousal, QStringLiteral("-0.4444"));
        // The message is already gone before OK is pressed, so typing a valid value clears it.
        QCOMPARE(dialog.message(), QString());
        click(ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The fourth decimal that was typed is rounded away, and valence keeps the value set at
        // the start.
        QCOMPARE(dialog.arousal(), -0.444);
        QCOMPARE(dialog.valence(), 0.2);
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
