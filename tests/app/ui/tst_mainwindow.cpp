// The main window on real parts in a working directory of its own: the real
// database, worker, models and a real Curvewright, with a small library of
// MP3s made by lame named in the stored settings.
#include "AudioFixtures.h"
#include "MainWindow.h"
#include "MoodTrackWindow.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "TIRProcessSingleton.h"
#include "TestFiles.h"
#include "TrackingFixture.h"
#include "WidgetTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <memory>

// The window with its file chooser answered by the test.
class TestedWindow : public MainWindow
{
public:
    // Empty means that the user cancelled the chooser.
    QString playlistFile;

protected:
    QString askForPlaylistFile() override { return playlistFile; }
};

// The slots run in the order they are declared and build on one another. The first makes the
// window and fills the library with three songs, the following ones use both, and the closing test
// destroys the window. The last one opens a new window on the files left in the working directory.
// Moving or skipping a slot can break those after it.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QTemporaryDir m_socket;
    QTemporaryDir m_home;
    QString m_music;
    // Declared after the temporary directories, so it is destroyed before they are deleted.
    std::unique_ptr<TestedWindow> m_window;

    QString status() const { return m_window->statusBar()->currentMessage(); }

    void changeState(bool working, int left)
    {
        // Called by name through the meta-object system, so a renamed slot fails here at run time
        // rather than when compiling. The direct connection means the status text is up to date on
        // return.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "changeWorkingState", Qt::DirectConnection,
                                          Q_ARG(bool, working), Q_ARG(int, left)));
    }

    // Answers the next message box with `button`.
    static void answer(QMessageBox::StandardButton button) { WidgetTest::answerBox(button); }

    QAction* action(const QString& text) const
    {
        // The text includes the mnemonic ampersand, as in "&Save playlist".
        return WidgetTest::actionNamed(m_window.get(), text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_config.isValid() && m_socket.isValid() && m_home.isValid());
        // QSettings looks here on Unix, so the tests neither read nor change the settings of the
        // user who runs them. It must be set before the first QSettings is made.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("TMPDIR", QFile::encodeName(m_socket.path()));
        // Later paths such as resources/blacklist.txt and the Curvewright link are relative, so
        // this has to come before them.
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));

        // The songs the stand-in demo generator puts into the user's music folder.
        const QString made = m_work.filePath(QStringLiteral("made"));
        QVERIFY(QDir().mkpath(made));
        // Just the parent folder is made. The script's shutil.copytree needs the demo folder
        // itself not to exist yet.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("Music"))));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_music = m_home.filePath(QStringLiteral("Music/Affectune Demo"));
        const double rate = 44100;
        // Three songs of different sound, each written as WAV and then encoded. The count of three
        // is what later tests expect in the table, the playlist and the statistics.
        const std::vector<std::vector<float>> songs{
            AudioFixtures::sine(220, rate, 6, 0.2), AudioFixtures::noise(rate, 6, 0.7, 2),
            AudioFixtures::harmonicTone(440, 6, rate, 6)};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            const QString wav = m_work.filePath(QStringLiteral("s%1.wav").arg(i));
            QVERIFY(AudioFixtures::writeWav(wav, songs[i], 44100, 2));
            QVERIFY(AudioFixtures::encodeMp3(
                wav, made + QStringLiteral("/song %1.mp3").arg(i),
                {QStringLiteral("--tt"), QStringLiteral("Song %1").arg(i), QStringLiteral("--add-id3v2")}));
        }
        // The real generator renders for a while (its own tests cover it); this
        // one copies the songs, as a user's first run would receive them.
        QVERIFY(QDir().mkpath(QStringLiteral("tools/demo")));
        // Written to the relative path tools/demo/demo_library.py, inside the working directory.
        // The target folder reaches the script as its first argument.
        QVERIFY(TestFiles::write(QStringLiteral("tools/demo/demo_library.py"),
                                 QStringLiteral("import shutil, sys\nshutil.copytree(%1, sys.argv[1])\n"
                                                "print('made', sys.argv[1])\n")
                                     .arg(QLatin1Char('"') + made + QLatin1Char('"'))
                                     .toUtf8()));
        QSettings settings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        settings.beginGroup(QStringLiteral("Application Definitions"));
        // No music folders are stored, which is what makes the library start empty. The 7 shows
        // later that the settings were read.
        settings.setValue(QStringLiteral("playlistN"), 7);
        settings.endGroup();
        settings.sync();
    }

    void anEmptyLibraryIsOfferedTheDemoLibrary()
    {
        m_window.reset(new TestedWindow);
        // Made before the views are set up, so that notes shown early are recorded as well.
        QSignalSpy notes(m_window->statusBar(), &QStatusBar::messageChanged);
        // As the program starts: the settings are in before the event loop runs,
        // when the worker's start makes the library rebuild from them.
        m_window->show();
        m_window->setupViews();
        // A second call must leave the window as the first did; the checks below then run on that
        // state.
        m_window->setupViews();
        QVERIFY(WidgetTest::showAndWait(m_window.get()));
        QCOMPARE(m_window->songList()->playlistN(), 7);
        QVERIFY(m_window->songList()->getMusicFolders().isEmpty());
        auto* offer = m_window->findChild<QPushButton*>(QStringLiteral("demoLibraryButton"));
        QVERIFY(offer && offer->isVisible());
        QVERIFY(status().contains(QLatin1String("Manage Folders")));
        QTest::mouseClick(offer, Qt::LeftButton);
        // The songs arrive through a separate script, so this waits up to 30 seconds for the
        // folder to be taken in.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->songList()->getMusicFolders(), QStringList{m_music}, 30000);
        QTRY_VERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("demoLibraryButton")));
        // A second settings object reads what has been stored while the window is still open, so
        // the folder must be saved when it is added and not first at closing.
        QSettings stored(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        QCOMPARE(stored.value(QStringLiteral("Application Definitions/musicFolders")).toStringList(),
                 QStringList{m_music});
        auto* view = m_window->table()->findChild<QTableView*>();
        QVERIFY(view);
        // The real analysis runs on each song, hence the long limit.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 3, 60000);
        // The songs may come in one batch or several, so any count from 1 to 3 is accepted.
        const QRegularExpression added(QStringLiteral("^[1-3] songs added to the library at \\d\\d:\\d\\d:\\d\\d\\.$"));
        QStringList seen;
        // Searches every note recorded, because a later one may have replaced the wanted text in
        // the status bar. Each entry is the signal's argument list, with the message first.
        for (const QList<QVariant>& n : qAsConst(notes))
            seen << n.first().toString();
        QVERIFY2(!seen.filter(added).isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
        QVERIFY(!seen.filter(QStringLiteral("Analysing...")).isEmpty());
        // Laid out for a laptop screen and up, within what this screen has.
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        // On a screen with 1920 x 1080 available the limit is 1824 x 1026, so 1280 x 800 stands.
        // With 1024 x 768 it shrinks to 973 x 730.
        const QSize planned = QSize(1280, 800).boundedTo(screen * 0.95);
        QVERIFY(m_window->width() >= planned.width() && m_window->height() >= planned.height());
    }

    void statusNotesFollowTheWork()
    {
        // The note about tracking comes from this file, so it has to be gone for the plain texts
        // to appear.
        QFile::remove(QStringLiteral("resources/blacklist.txt"));
        // With 0 songs left the count is left out of the note.
        changeState(true, 0);
        QCOMPARE(status(), QStringLiteral("Analysing..."));
        changeState(true, 5);
        QCOMPARE(status(), QStringLiteral("Analysing... At least 5 songs left."));
        changeState(false, 0);
        QCOMPARE(status(), QStringLiteral("Done."));

        // One line for each song, so three lines give "3 songs". The file is written while the
        // window is open, so it must be read again for the next note.
        QVERIFY(TestFiles::write(QStringLiteral("resources/blacklist.txt"), "a|1|1\nb|1|2\nc|1|3\n"));
        changeState(true, 2);
        QCOMPARE(status(), QStringLiteral("Analysing... At least 2 songs left. Tracking not available for 3 songs."));
        changeState(false, 0);
        QCOMPARE(status(), QStringLiteral("Done. Tracking not available for 3 songs."));
        // With the bar cleared and the work already over, "Done." is not repeated. What remains is
        // the tracking note with its leading space.
        m_window->statusBar()->clearMessage();
        changeState(false, 0);
        QCOMPARE(status(), QStringLiteral(" Tracking not available for 3 songs."));
        QFile::remove(QStringLiteral("resources/blacklist.txt"));
    }

    void savesThePlaylistOrSaysWhyNot()
    {
        const QString file = m_work.filePath(QStringLiteral("list.m3u"));
        m_window->playlistFile = file;
        action(QStringLiteral("&Save playlist"))->trigger();
        QCOMPARE(status(), QStringLiteral("Playlist saved to file ") + file);
        // The playlist is expected to hold one file name on each line, in the order of the song
        // list.
        QStringList expected;
        for (const MusicInfo* mi : m_window->songList()->getMusicList())
            expected << mi->fileName();
        QCOMPARE(TestFiles::lines(file), expected);
        QCOMPARE(expected.size(), 3);

        // A name nothing can be written to: a folder stands in its place.
        const QString blocked = m_work.filePath(QStringLiteral("taken.m3u"));
        // Opening a folder for writing fails whatever rights the user has, which a read-only file
        // would not ensure for root.
        QVERIFY(QDir().mkpath(blocked));
        m_window->playlistFile = blocked;
        action(QStringLiteral("&Save playlist"))->trigger();
        QCOMPARE(status(), QStringLiteral("The playlist could not be saved to ") + blocked + QLatin1Char('.'));

        // Cancelled: nothing written, nothing said.
        m_window->statusBar()->clearMessage();
        // An empty name acts as a cancelled chooser. The bar was cleared first, so any new note
        // would show.
        m_window->playlistFile.clear();
        action(QStringLiteral("&Save playlist"))->trigger();
        QCOMPARE(status(), QString());
    }

    void statisticsCountEverySongAndQuadrant()
    {
        action(QStringLiteral("&Show statistics"))->trigger();
        QTextBrowser* report = nullptr;
        // The report is a window of its own, so it is looked for among the top-level widgets by
        // object name. The visibility check passes over one that is hidden.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("statisticsReport") && w->isVisible())
                report = qobject_cast<QTextBrowser*>(w);
        QVERIFY(report);
        const QString text = report->toPlainText();
        QVERIFY2(text.contains(QLatin1String("Number of songs in the library: 3")), qPrintable(text));
        const QList<int> counts = m_window->songList()->getQuadrantCounts();
        // The report numbers quadrants from 1, while the counts are indexed from 0.
        for (int q = 0; q < 4; ++q)
            QVERIFY(text.contains(QStringLiteral("Songs in quadrant %1: %2").arg(q + 1).arg(counts[q])));
        report->close();
        // Called with fixed numbers, so the exact markup is checked without depending on how the
        // songs were classified.
        QCOMPARE(MainWindow::statisticsReport(1, {1, 0, 0, 0}),
                 QStringLiteral("<h2>Statistics Report</h2><b>Number of songs in the library:</b> 1<br/>"
                                "<b>Songs in quadrant 1:</b> 1<br/><b>Songs in quadrant 2:</b> 0<br/>"
                                "<b>Songs in quadrant 3:</b> 0<br/><b>Songs in quadrant 4:</b> 0<br/>"));
    }

    void answeringNoChangesNothing()
    {
        MusicInfo* song = m_window->songList()->getMusicList().first();
        // Values set by hand, which a reset would overwrite. They must survive the two refusals
        // and give way to the prediction after Yes.
        song->setArousal(0.9);
        song->setValence(-0.9);
        // The answer is arranged before the action is triggered, because the question appears
        // during the trigger. Each question needs an answer of its own.
        answer(QMessageBox::No);
        action(QStringLiteral("Reset All Music Classifications"))->trigger();
        QCOMPARE(song->arousal(), 0.9);
        answer(QMessageBox::No);
        action(QStringLiteral("Reset Music Library"))->trigger();
        QVERIFY(m_window->isVisible());
        // A refused reset keeps the library, so the song pointer taken above is still good for the
        // last comparison.
        QCOMPARE(m_window->songList()->songCount(), 3);
        answer(QMessageBox::Yes);
        action(QStringLiteral("Reset All Music Classifications"))->trigger();
        QCOMPARE(song->arousal(), song->predictedArousal());
    }

    void altAloneTogglesTheMenuBar()
    {
        QWidget* w = m_window.get();
        QVERIFY(m_window->menuBar()->isVisible());
        // Pressing and releasing Alt with no other key in between toggles the bar. It is done
        // twice here so that the bar is visible again for the next step.
        QTest::keyPress(w, Qt::Key_Alt);
        QTest::keyRelease(w, Qt::Key_Alt);
        QVERIFY(!m_window->menuBar()->isVisible());
        QTest::keyPress(w, Qt::Key_Alt);
        QTest::keyRelease(w, Qt::Key_Alt);
        QVERIFY(m_window->menuBar()->isVisible());
        // Alt held for a shortcut leaves it alone.
        QTest::keyPress(w, Qt::Key_Alt);
        // F arrives between the press and the release of Alt, so that release must not count as
        // Alt alone.
        QTest::keyPress(w, Qt::Key_F, Qt::AltModifier);
        QTest::keyRelease(w, Qt::Key_F, Qt::AltModifier);
        QTest::keyRelease(w, Qt::Key_Alt);
        QVERIFY(m_window->menuBar()->isVisible());
        QVERIFY(!action(QStringLiteral("&Save playlist"))->shortcut().isEmpty());
        QCOMPARE(action(QStringLiteral("E&xit"))->shortcut(), QKeySequence(QKeySequence::Quit));
    }

    void mediaKeysDriveThePlayer()
    {
        QWidget* w = m_window.get();
        // Nothing has been played so far, so a current song found afterwards comes from the key.
        QVERIFY(!m_window->songList()->currentSong());
        // Just the release is sent, so the window has to act on the release of a media key.
        QTest::keyRelease(w, Qt::Key_MediaPlay);
        QTRY_VERIFY(m_window->songList()->currentSong());
        QTest::keyRelease(w, Qt::Key_MediaStop);
        QTRY_VERIFY(!m_window->songList()->isPlaying());
    }

    void closingStopsEverythingAndSavesTheSettings()
    {
        // Differs from the stored 7, so finding 11 afterwards proves that closing wrote the
        // settings.
        m_window->songList()->setPlaylistN(11);
        // A tracking window left open closes with the main window, or the
        // program would keep running behind it.
        auto* tracking = new MoodTrackWindow(nullptr);
        tracking->show();
        // Turns null when the tracking window is deleted. Hiding it would not be enough, and
        // nothing in this test deletes it.
        QPointer<MoodTrackWindow> guard(tracking);
        m_window->close();
        QTRY_VERIFY(guard.isNull());
        // The window must be destroyed before the next two checks: the process singleton has to be
        // gone at once, while the child processes get some time to exit.
        m_window.reset();
        QVERIFY(!TIRProcessSingleton::getInstance());
        QTRY_VERIFY(TrackingFixture::curvewrightChildren().isEmpty());
        QSettings settings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        QCOMPARE(settings.value(QStringLiteral("Application Definitions/playlistN")).toInt(), 11);
        QCOMPARE(settings.value(QStringLiteral("Application Definitions/musicFolders")).toStringList(),
                 QStringList{m_music});
    }

    // A damaged library is set aside at start; the user is told in a box that
    // stays until read, since the import's notes soon take the status bar.
    void aLibrarySetAsideAtStartIsToldInABox()
    {
        QFile db(QStringLiteral("resources/mood.db"));
        // ReadWrite does not truncate, so the first 100 bytes are overwritten and the rest of the
        // file stays. The earlier window has been destroyed by now, and the file is closed before
        // the new one starts.
        QVERIFY(db.open(QIODevice::ReadWrite) && db.write(QByteArray(100, 'x')) == 100);
        db.close();
        m_window.reset(new TestedWindow);
        m_window->show();
        m_window->setupViews();
        QVERIFY(WidgetTest::showAndWait(m_window.get()));
        QMessageBox* box = nullptr;
        // The lookup is inside the condition so that it is repeated on each try, because the box
        // may not exist yet on the first one.
        QTRY_VERIFY((box = m_window->findChild<QMessageBox*>(QStringLiteral("warning"))) &&
                    box->isVisible());
        // The damaged file is kept under a name with a varying ending, so it is found by pattern.
        // There must be exactly one, and the box has to name it.
        const QStringList aside =
            QDir(QStringLiteral("resources")).entryList({QStringLiteral("mood.db.damaged-*")});
        QCOMPARE(aside.size(), 1);
        QVERIFY2(box->text().contains(aside.first()) &&
                     box->text().contains(QLatin1String("new library")),
                 qPrintable(box->text()));
        // Pressing Ok has to delete the box and not just hide it.
        QPointer<QMessageBox> guard(box);
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(guard.isNull());
        // The folders of the settings are imported into the new library.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->songList()->getMusicList().size() == 3, 60000);
        // Closed and destroyed here, while the working directory still exists.
        m_window->close();
        m_window.reset();
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
