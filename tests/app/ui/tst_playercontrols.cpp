#include "FakeSongListSource.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The controls on a real song list over the stand-in source, registered as
// the main window registers them (with the table as list view and iterator).
struct PlayerRig
{
    // Runs once all members exist, so the table and controls can be registered before any song is
    // announced. The songs are added first and announced by one signal afterwards; the log is
    // emptied last, so tests start from an empty one.
    PlayerRig()
    {
        list.addMusicLister(&table);
        list.addMusicDisplayer(&table);
        list.setMusicIterator(&table);
        list.addMusicDisplayer(&controls);
        a = source->addSong(QStringLiteral("Alpha"), QStringLiteral("x"), 0.1, 0.1);
        b = source->addSong(QStringLiteral("Bravo"), QStringLiteral("x"), 0.2, 0.2);
        c = source->addSong(QStringLiteral("Charlie"), QStringLiteral("x"), 0.3, 0.3);
        // With 200 seconds on a slider of 2000 steps, one second of Alpha is ten steps; the
        // position tests count on this.
        a->setDuration(200.0);
        emit source->newMusicsAvailable();
        source->calls.clear();
    }
    // Looks a widget up by object name and type. A missing one ends the whole run through qFatal,
    // so callers use the result without a null check, and renaming a widget in the form breaks the
    // tests here.
    template <typename T> T* child(const char* name) const
    {
        T* found = controls.findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // A QIcon can't be compared with an expected picture by name, so the tests read the name the
    // controls leave in a dynamic property of the button.
    QString iconOf(QAbstractButton* button) const { return button->property("iconName").toString(); }
    void click(QAbstractButton* button) const
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // Plays the part of the running player: no audio or real time is involved, so a test can jump
    // to any second.
    void tick(qreal seconds) { emit source->musicTick(seconds); }

    // Declaration order matters here. The raw pointer must be set before the list is built from
    // it, and the controls need the list's address. The list receives the source in a unique_ptr,
    // so the rig never deletes it; the pointer is kept to read the log and emit signals.
    // Destruction runs backwards, so controls and table go before the list they were registered
    // with.
    FakeSongListSource* source = new FakeSongListSource;
    MusicListContainer list{std::unique_ptr<SongListSource>(source)};
    MusicInfoTable table{MusicInfoList()};
    MusicPlayerControls controls{&list};
    MusicInfo* a = nullptr;
    MusicInfo* b = nullptr;
    MusicInfo* c = nullptr;
};

} // namespace

// The player controls with mouse and keys.
class TestPlayerControls : public QObject
{
    Q_OBJECT

private slots:
    void initialState()
    {
        PlayerRig rig;
        QSlider* position = rig.child<QSlider>("musicHorizontalSlider");
        QCOMPARE(position->maximum(), 2000);
        QVERIFY(!position->isEnabled());
        QCOMPARE(rig.child<QLabel>("musicInfoLabel")->text(), QString());
        QCOMPARE(rig.child<QLabel>("musicTimeLabel")->text(), QStringLiteral("00:00"));
        QSlider* volume = rig.child<QSlider>("volumeHorizontalSlider");
        QCOMPARE(volume->value(), 100);
        QCOMPARE(volume->toolTip(), QStringLiteral("100%"));

        struct Expected
        {
            const char* name;
            const char* icon;
            const char* tip;
            QSize size;
        };
        const Expected expected[] = {
            {"shufflePushButton", "shuffle", "Activate shuffle.", QSize(32, 27)},
            {"stopPushButton", "stop", "Stop", QSize(32, 27)},
            {"backwardPushButton", "first", "Go to previous song", QSize(45, 27)},
            {"playPausePushButton", "play", "Play", QSize(40, 35)},
            {"fowardPushButton", "last", "Go to next song", QSize(45, 27)},
        };
        for (const Expected& e : expected) {
            QPushButton* button = rig.button(e.name);
            QCOMPARE(rig.iconOf(button), QString::fromLatin1(e.icon));
            QCOMPARE(button->toolTip(), QString::fromLatin1(e.tip));
            QCOMPARE(button->size(), e.size);
            QCOMPARE(button->text(), QString());
            // The message names the row, as the line number is the same for all five buttons.
            QVERIFY2(!button->icon().isNull(), e.name);
        }
        auto* mute = rig.child<QToolButton>("volumeToolButton");
        QCOMPARE(rig.iconOf(mute), QStringLiteral("volume"));
        QCOMPARE(mute->toolTip(), QStringLiteral("Mute sound"));
        QVERIFY(!rig.controls.isMuted());
    }

    void iconsAreDrawnAtThePixelRatio()
    {
        PlayerRig rig;
        const QIcon icon = rig.button("playPausePushButton")->icon();
        // Drawn from the SVG: as sharp at twice the size as at the size itself.
        const QPixmap small = icon.pixmap(QSize(26, 26));
        // QIcon may return a smaller pixmap than asked for but doesn't scale one up, so an icon
        // holding just a 26 pixel bitmap would fail the size check for 52.
        const QPixmap large = icon.pixmap(QSize(52, 52));
        QCOMPARE(small.size(), QSize(26, 26));
        QCOMPARE(large.size(), QSize(52, 52));
        const QImage image = large.toImage();
        int opaque = 0;
        // Adds one for each fully opaque pixel. A blank or wholly transparent pixmap has the right
        // size too; requiring more than 200 of the 2704 pixels rules that out.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        QVERIFY(opaque > 200);
    }

    void playPauseFollowsTheSongList()
    {
        PlayerRig rig;
        QPushButton* play = rig.button("playPausePushButton");
        QSlider* position = rig.child<QSlider>("musicHorizontalSlider");
        rig.click(play);
        // Nothing loaded: the song list starts the table's first song, at the bar's volume.
        QCOMPARE(rig.source->calls, words("play Alpha|setVolume 1"));
        QCOMPARE(rig.child<QLabel>("musicInfoLabel")->toolTip(), QStringLiteral("Alpha"));
        QCOMPARE(rig.iconOf(play), QStringLiteral("pause"));
        QCOMPARE(play->toolTip(), QStringLiteral("Pause"));
        QVERIFY(position->isEnabled());

        // A song is current now, so the same button toggles it instead of starting one.
        rig.click(play);
        QCOMPARE(rig.source->calls.last(), QStringLiteral("tooglePlayPause"));
        QCOMPARE(rig.iconOf(play), QStringLiteral("play"));
        QCOMPARE(play->toolTip(), QStringLiteral("Play"));
        // Paused, the song is still current: the slider stays on.
        QVERIFY(position->isEnabled());

        rig.click(play);
        QCOMPARE(rig.iconOf(play), QStringLiteral("pause"));

        // Stop: the stand-in keeps its current song, so the slider stays on ...
        rig.source->playing = false;
        rig.click(rig.button("stopPushButton"));
        QCOMPARE(rig.source->calls.last(), QStringLiteral("stop"));
        QCOMPARE(rig.iconOf(play), QStringLiteral("play"));
        QVERIFY(position->isEnabled());
        // ... and goes off once no song is current.
        rig.source->current = nullptr;
        rig.click(rig.button("stopPushButton"));
        QVERIFY(!position->isEnabled());
    }

    void nextAndPreviousFollowTheTable()
    {
        PlayerRig rig;
        rig.click(rig.button("fowardPushButton"));
        rig.click(rig.button("fowardPushButton"));
        rig.click(rig.button("backwardPushButton"));
        // The trailing space keeps "tooglePlayPause" out of the match. With nothing current, the
        // first press starts Alpha, the second moves to Bravo and the third goes back.
        QCOMPARE(rig.source->calls.filter(QStringLiteral("play ")), words("play Alpha|play Bravo|play Alpha"));
        QCOMPARE(rig.child<QLabel>("musicInfoLabel")->toolTip(), QStringLiteral("Alpha"));
        // The media-key slots do the same.
        rig.controls.pressFoward();
        rig.controls.pressBackward();
        rig.controls.pressPlayPause();
        rig.controls.pressStop();
        // The lookahead drops just the volume entries, since toggle and stop must stay in this
        // time. The first three entries left are the plays from the clicks above, hence mid(3).
        const QStringList calls = rig.source->calls.filter(QRegularExpression(QStringLiteral("^(?!setVolume)")));
        QCOMPARE(calls.mid(3), words("play Bravo|play Alpha|tooglePlayPause|stop"));
    }

    void timeLabel_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        // Seconds are cut, not rounded (59.9 gives 00:59), and minutes run on past 99 without
        // turning into hours: 6000 / 60 = 100.
        QTest::newRow("start") << 0.0 << "00:00";
        QTest::newRow("just under a minute") << 59.9 << "00:59";
        QTest::newRow("3:07") << 187.0 << "03:07";
        QTest::newRow("ten minutes") << 600.0 << "10:00";
        QTest::newRow("past 99 minutes") << 6000.0 << "100:00";
    }

    void timeLabel()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        PlayerRig rig;
        rig.tick(seconds);
        QCOMPARE(rig.child<QLabel>("musicTimeLabel")->text(), shown);
    }

    void tickMovesThePositionSliderWithoutSeeking()
    {
        PlayerRig rig;
        QSlider* position = rig.child<QSlider>("musicHorizontalSlider");
        // No song current: the label moves, the slider does not.
        rig.tick(50.0);
        QCOMPARE(position->value(), 0);
        rig.list.play(rig.a);
        // Starting the song logs calls of its own. Once they are gone, the empty log checked below
        // proves that moving the slider by a tick sends no seek back to the player.
        rig.source->calls.clear();
        rig.tick(50.0);
        QCOMPARE(position->value(), 500);
        // 199.99 / 200 * 2000 = 1999.9, cut to 1999: the slider reaches its maximum only at the
        // full length.
        rig.tick(199.99);
        QCOMPARE(position->value(), 1999);
        QCOMPARE(rig.source->calls, QStringList());
        // A song without a known length leaves the slider as it is.
        rig.list.play(rig.b);
        // A length of zero gives no fraction to show, so the slider keeps the 1999 left by Alpha
        // while the label still follows the tick.
        rig.b->setDuration(0.0);
        rig.tick(10.0);
        QCOMPARE(position->value(), 1999);
        QCOMPARE(rig.child<QLabel>("musicTimeLabel")->text(), QStringLiteral("00:10"));
    }

    void draggingThePositionSliderSeeks()
    {
        PlayerRig rig;
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        rig.list.play(rig.a);
        rig.source->calls.clear();
        QSlider* position = rig.child<QSlider>("musicHorizontalSlider");
        // Goes through press, move and release as a mouse drag would. The whole gesture must give
        // one seek, as a fraction of the length: 1000 / 2000 = 0.5.
        position->setSliderDown(true);
        position->setSliderPosition(1000);
        position->setSliderDown(false);
        QCOMPARE(rig.source->calls, words("seek 0.5"));

        // From the keyboard: End jumps to the end, a page step moves 5%.
        rig.source->calls.clear();
        position->setFocus();
        // The drag left the slider at 1000, so Home is a real change and seeks to 0; a slider
        // already at 0 would emit nothing. Page up then adds 100 of 2000 steps, which is 0.05.
        QTest::keyClick(position, Qt::Key_Home);
        QTest::keyClick(position, Qt::Key_PageUp);
        QCOMPARE(rig.source->calls, words("seek 0|seek 0.05"));
    }

    void muteAndVolume()
    {
        PlayerRig rig;
        auto* mute = rig.child<QToolButton>("volumeToolButton");
        QSlider* volume = rig.child<QSlider>("volumeHorizontalSlider");
        rig.click(mute);
        QVERIFY(rig.controls.isMuted());
        QCOMPARE(rig.iconOf(mute), QStringLiteral("volume_mute"));
        QCOMPARE(mute->toolTip(), QStringLiteral("Enable sound"));
        QCOMPARE(rig.source->calls, words("setVolume 0"));

        // Moving the slider while muted sets the volume and keeps the mute state.
        volume->setFocus();
        volume->setValue(40);
        QCOMPARE(volume->toolTip(), QStringLiteral("40%"));
        QCOMPARE(rig.source->calls.last(), QStringLiteral("setVolume 0.4"));
        QVERIFY(rig.controls.isMuted());
        QCOMPARE(rig.iconOf(mute), QStringLiteral("volume_mute"));

        // Unmuting sends the slider's present value, 40 of 100, and not the 100 it stood at when
        // the sound was muted.
        rig.click(mute);
        QVERIFY(!rig.controls.isMuted());
        QCOMPARE(rig.iconOf(mute), QStringLiteral("volume"));
        QCOMPARE(mute->toolTip(), QStringLiteral("Mute sound"));
        QCOMPARE(rig.source->calls.last(), QStringLiteral("setVolume 0.4"));

        // Keys move the volume too.
        QTest::keyClick(volume, Qt::Key_Right);
        QCOMPARE(rig.source->calls.last(), QStringLiteral("setVolume 0.41"));
        QCOMPARE(volume->toolTip(), QStringLiteral("41%"));

        // Every song gets a player of its own: the next one keeps the bar's
        // volume, and stays silent while the bar says muted.
        rig.click(rig.button("fowardPushButton"));
        // Only the last two entries count, and their order matters: the volume has to follow the
        // play call that it applies to.
        QCOMPARE(rig.source->calls.mid(rig.source->calls.size() - 2), words("play Alpha|setVolume 0.41"));
        rig.click(mute);
        rig.click(rig.button("fowardPushButton"));
        QCOMPARE(rig.source->calls.mid(rig.source->calls.size() - 2), words("play Bravo|setVolume 0"));
    }

    void shuffleButtonShowsTheMode()
    {
        PlayerRig rig;
        QPushButton* shuffle = rig.button("shufflePushButton");
        rig.click(shuffle);
        QVERIFY(rig.list.isShuffleOn());
        QCOMPARE(rig.iconOf(shuffle), QStringLiteral("shuffle_alt"));
        QCOMPARE(shuffle->toolTip(), QStringLiteral("Disable shuffle."));
        // The second click must undo the first in the list as well as on the button, so both are
        // checked each time.
        rig.click(shuffle);
        QVERIFY(!rig.list.isShuffleOn());
        QCOMPARE(rig.iconOf(shuffle), QStringLiteral("shuffle"));
        QCOMPARE(shuffle->toolTip(), QStringLiteral("Activate shuffle."));
    }

    void buttonsWorkFromTheKeyboard()
    {
        PlayerRig rig;
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        QPushButton* next = rig.button("fowardPushButton");
        // Space goes to the focused button, which is why the bar is shown before the focus is set.
        next->setFocus();
        QTest::keyClick(next, Qt::Key_Space);
        QCOMPARE(rig.source->calls.filter(QStringLiteral("play ")), words("play Alpha"));
    }

    void longTitlesAreShortened()
    {
        PlayerRig rig;
        rig.controls.resize(600, 84);
        QVERIFY(WidgetTest::showAndWait(&rig.controls));
        const QString title = QStringLiteral("A very long title that would never fit into the "
                                             "room the bar has for it, however wide it is");
        // The title is changed before playing, so the label gets the long text when the song
        // starts.
        rig.a->setTitle(title);
        rig.list.play(rig.a);
        auto* label = rig.child<QLabel>("musicInfoLabel");
        QCOMPARE(label->toolTip(), title);
        QVERIFY(label->text() != title);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        // A label normally asks for room for its whole text; the bar must keep its 600 pixels and
        // shorten the title instead, leaving the full one in the tooltip.
        QCOMPARE(rig.controls.width(), 600);
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
