// "Retrain Models" and "Undo retrain" through the real window, offscreen: the
// real database, feature caches of MP3s made by lame, libsentio's models and
// a real Curvewright, the confirm boxes answered as a user would.
#include "DefinitionsDialog.h"
#include "MERhandler.h"
#include "MainWindow.h"
#include "MoodExtractor.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "RetrainLibrary.h"
#include "TestFiles.h"
#include "WidgetTestSupport.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace {

// Song indices run from 0 to 13. placeSongs() skips multiples of 3 (0, 3, 6, 9, 12), so 14 - 5 = 9
// songs get placed, and the status text expected after a retrain counts on that 9. Change one and
// the other must follow.
const int kSongs = 14;

// Writes the switch straight to the settings store. A window that is still open saves its own
// switches when it is destroyed and would overwrite this, so it has to be gone before the call.
// sync() puts the value on disk for the next window to read.
void setGuarded(bool on)
{
    QSettings settings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
    settings.beginGroup(QStringLiteral("Application Definitions"));
    settings.setValue(QStringLiteral("guardedRetrain"), on);
    settings.endGroup();
    settings.sync();
}

// Joins the bytes of both model files and the normalisation file, so one comparison tells whether
// a retrain or an undo touched any of the three. The paths are relative to the working directory
// set in initTestCase().
QByteArray models()
{
    return TestFiles::read(QLatin1String(MERhandler::kArousalModel)) +
           TestFiles::read(QLatin1String(MERhandler::kValenceModel)) +
           TestFiles::read(QStringLiteral("resources/mer_data/norm.dat"));
}

} // namespace

// The slots share one working directory, database and set of models, and Qt Test runs them in the
// order of their declaration. aKeptRetrainCanBeUndone() places and persists the songs; the later
// slots retrain on those same placements without calling placeSongs() again, so they can't be
// moved ahead of it.
class TestRetrainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QTemporaryDir m_socket;
    std::unique_ptr<MainWindow> m_window;

    QString status() const { return m_window->statusBar()->currentMessage(); }

    // Arms the reply to the next message box. It has to come before the trigger that opens the
    // box, since the test gets no turn of its own while a modal box waits.
    static void answer(QMessageBox::StandardButton button) { WidgetTest::answerBox(button); }

    QAction* action(const QString& text) const
    {
        return WidgetTest::actionNamed(m_window.get(), text);
    }

    QMenu* fileMenu() const
    {
        for (QAction* a : m_window->menuBar()->actions())
            if (a->text() == QStringLiteral("&File"))
                return a->menu();
        return nullptr;
    }

    // Replaces the current window and returns true once the new one is shown and its table holds
    // all 14 songs, waiting up to 20 seconds for the rows. Callers must fetch actions and models
    // again afterwards, as the old pointers died with the old window.
    bool openWindow()
    {
        // The old window goes first. With the second reset() alone, the new window would be built
        // while the old one still existed, before the old one had saved its settings.
        m_window.reset();
        m_window.reset(new MainWindow);
        m_window->setupViews();
        if (!WidgetTest::showAndWait(m_window.get()))
            return false;
        const QAbstractItemModel* model = m_window->table()->findChild<QTableView*>()->model();
        return QTest::qWaitFor([model] { return model->rowCount() == kSongs; }, 20000);
    }

    // Every cell of the song table as it reads, row by row.
    QStringList tableCells() const
    {
        QStringList cells;
        const QAbstractItemModel* model = m_window->table()->findChild<QTableView*>()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
        return cells;
    }

    // Noise for arousal, the tone for valence, against what the factory
    // models say (as in tst_guardedretrain): a rule the audio follows.
    void placeSongs()
    {
        MusicListContainer* list = m_window->songList();
        // Sums predicted arousal times the distance of the song's index from 7. A positive sum
        // means the present predictions rise with the index; sign then becomes -1, so the
        // placements run the other way and the retrain has an error to bring down.
        double trend = 0;
        for (MusicInfo* mi : list->getMusicList())
            trend += mi->predictedArousal() * (mi->title().mid(5).toInt() - kSongs / 2.0);
        const double sign = trend > 0 ? -1 : 1;
        for (MusicInfo* mi : list->getMusicList()) {
            const int i = mi->title().mid(5).toInt();
            if (i % 3 == 0)
                continue;
            // A share of 0 maps to -0.8, 0.5 to 0 and 1 to 0.8, each then multiplied by sign.
            // Valence gets the opposite value, so the two models have to learn opposite trends.
            const double t = RetrainLibrary::noiseShare(i, kSongs, false);
            mi->setArousal(sign * (-0.8 + 1.6 * t));
            mi->setValence(-sign * (-0.8 + 1.6 * t));
            // Stores the placement in the database, where the windows opened by later slots find
            // it.
            list->persist(mi);
        }
    }

    void retrainThroughTheMenu()
    {
        answer(QMessageBox::Yes);
        action(QStringLiteral("Retrain Models"))->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_config.isValid() && m_socket.isValid());
        Sentio::MoodExtractor::setDebug(false);
        // Both variables are set before the first QSettings object or window exists, so settings
        // and temporary files land in directories of this test and not in the user's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("TMPDIR", QFile::encodeName(m_socket.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(RetrainLibrary::build(m_work.path(), m_work.filePath(QStringLiteral("music")),
                                      kSongs, false));
        // From here on relative paths resolve inside the temporary directory: the link made next,
        // the model files and the resources.
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));
        setGuarded(true);
    }

    void cleanupTestCase() { m_window.reset(); }

    void aKeptRetrainCanBeUndone()
    {
        QVERIFY(openWindow());
        QAction* undo = action(QStringLiteral("Undo retrain"));
        // Before any retrain the action is on show, because the guard is on, but disabled, because
        // there is nothing to go back to.
        QVERIFY(undo && undo->isVisible() && !undo->isEnabled());
        const QList<QAction*> entries = fileMenu()->actions();
        QCOMPARE(entries.indexOf(undo),
                 entries.indexOf(action(QStringLiteral("Retrain Models"))) + 1);
        placeSongs();
        // Taken after placeSongs(), so the placements belong to the state that the undo must bring
        // back.
        const QByteArray before = models();
        const QStringList shown = tableCells();

        retrainThroughTheMenu();
        const QRegularExpressionMatch kept =
            QRegularExpression(
                QStringLiteral("^Retrain kept: error (\\d\\.\\d{3}) \u2192 (\\d\\.\\d{3}) over 9 "
                               "songs you placed\\.$"))
                .match(status());
        QVERIFY2(kept.hasMatch(), qPrintable(status()));
        // The first number is the error before the retrain, the second the error after it; a kept
        // retrain must have lowered it.
        QVERIFY(kept.captured(1).toDouble() > kept.captured(2).toDouble());
        QVERIFY(models() != before);
        QVERIFY(undo->isEnabled());
        QVERIFY(tableCells() != shown);

        // No: nothing happens.
        answer(QMessageBox::No);
        undo->trigger();
        QVERIFY(models() != before);
        QVERIFY(undo->isEnabled());

        answer(QMessageBox::Yes);
        undo->trigger();
        QCOMPARE(
            status(),
            QStringLiteral("Retrain undone: the previous models and every song's values are back, "
                           "but for the songs you placed since."));
        QVERIFY(models() == before);
        QCOMPARE(tableCells(), shown);
        QVERIFY(!undo->isEnabled());
    }

    void undoIsThereInANewWindow()
    {
        QVERIFY(openWindow());
        const QByteArray before = models();
        const QStringList shown = tableCells();
        retrainThroughTheMenu();
        QVERIFY2(status().startsWith(QStringLiteral("Retrain kept")), qPrintable(status()));

        // A second window on the same directory. The first one is destroyed by now, so whatever
        // the undo needs must have come from disk.
        QVERIFY(openWindow());
        QAction* undo = action(QStringLiteral("Undo retrain"));
        QVERIFY(undo->isVisible() && undo->isEnabled());
        answer(QMessageBox::Yes);
        undo->trigger();
        QVERIFY(models() == before);
        QCOMPARE(tableCells(), shown);
        QVERIFY(!undo->isEnabled());
    }

    void theSwitchTurnsTheGuardOnAndOff()
    {
        QVERIFY(openWindow());
        retrainThroughTheMenu();
        // Leaves a retrain that could be undone, so that the unguarded one below has a stored
        // state to discard.
        QVERIFY(action(QStringLiteral("Undo retrain"))->isEnabled());
        // The window saves its switches when it goes.
        m_window.reset();
        setGuarded(false);
        QVERIFY(openWindow());
        QAction* undo = action(QStringLiteral("Undo retrain"));
        QVERIFY(!undo->isVisible());
        const QByteArray before = models();
        retrainThroughTheMenu();
        QVERIFY2(status().startsWith(QStringLiteral("Retrain finished.")), qPrintable(status()));
        QVERIFY(models() != before);
        QVERIFY(!undo->isVisible());
        // What an undo would put back is older than the models now in use.
        QVERIFY(!QDir(QStringLiteral("resources/mer_data/previous")).exists());

        // Turned on in the Definitions window: the action is there at once.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openSettings"));
        // openSettings comes back while its dialog is still open, so the test waits for the dialog
        // to become the active modal widget and then drives it directly.
        QTRY_VERIFY(QApplication::activeModalWidget());
        auto* dialog = qobject_cast<DefinitionsDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("guardedRetrainCheckBox"));
        // Clicks 8 pixels from the left edge, on the check mark itself. The box can be wider than
        // its label, and a click on the empty part beyond the text would not toggle it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        dialog->close();
        QTRY_VERIFY(undo->isVisible());
        // The guard is back on, but the stored state went with the unguarded retrain, so there is
        // still nothing to undo.
        QVERIFY(!undo->isEnabled());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class.
AFFECTUNE_WIDGET_TEST_MAIN(TestRetrainWindow)
#include "tst_retrainwindow.moc"
