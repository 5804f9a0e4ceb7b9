// "Place these next" in the main window on real parts: the real database,
// worker and models in a working directory of its own, songs made by lame,
// stretch files written where Curvewright leaves them (no generator runs, so
// none is overwritten).
#define QTEST_QPA_MOUSE_HANDLING
#include "AVPlaneGeometry.h"
#include "AudioFixtures.h"
#include "DatabaseFixture.h"
#include "DefinitionsDialog.h"
#include "DrawableQGraphicsScene.h"
#include "MainWindow.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "PlaceNextDock.h"
#include "PlaceNextRanking.h"
#include "SongTableModel.h"
#include "TestFiles.h"
#include "ThayerPlot.h"
#include "TrackingSummary.h"
#include "WidgetTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>
#include <memory>

namespace {

// A summary whose windows' mean is (arousal, valence).
bool writeMean(int id, double arousal, double valence)
{
    TrackingSummary s;
    s.windows = 4;
    s.meanArousal = arousal;
    s.meanValence = valence;
    s.startColumn = 43;
    s.endColumn = 425;
    s.stretches = {{0.0, 3.0, MusicInfo::quadrant(valence, arousal), arousal, valence}};
    return s.write(id);
}

double distance(const MusicInfo* mi)
{
    TrackingSummary s;
    if (!TrackingSummary::read(mi->id(), s))
        return -1.0;
    return std::hypot(mi->predictedArousal() - s.meanArousal,
                      mi->predictedValence() - s.meanValence);
}

// The stored row of a song: predicted and current arousal.
QPair<double, double> storedArousal(int id)
{
    const QList<QVariantList> rows = DatabaseFixture::rows(
        QStringLiteral("SELECT classification_value, user_changed_classification_value "
                       "FROM continuous_classification_values WHERE id_song = %1 AND id_axis = 1")
            .arg(id));
    if (rows.isEmpty())
        return {qQNaN(), qQNaN()};
    return {rows.first().at(0).toDouble(), rows.first().at(1).toDouble()};
}

} // namespace

class TestPlaceNext : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QTemporaryDir m_socket;
    std::unique_ptr<MainWindow> m_window;

    void setSwitch(bool on)
    {
        QSettings settings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        settings.setValue(QStringLiteral("Application Definitions/placeNext"), on);
        settings.sync();
    }

    // `count` songs of `seconds` in their own folder, different enough to
    // be placed apart.
    QString makeFolder(const QString& name, int count)
    {
        const QString folder = m_work.filePath(name);
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            const QString wav = m_work.filePath(QStringLiteral("%1%2.wav").arg(name).arg(i));
            const std::vector<float> audio =
                i % 2 ? AudioFixtures::noise(44100, 3, 0.1 + 0.1 * i, i + 1)
                      : AudioFixtures::sine(110.0 * (i + 1), 44100, 3, 0.3);
            if (!AudioFixtures::writeWav(wav, audio, 44100, 2) ||
                !AudioFixtures::encodeMp3(
                    wav, folder + QStringLiteral("/%1 %2.mp3").arg(name).arg(i),
                    {QStringLiteral("--tt"), QStringLiteral("%1 %2").arg(name).arg(i),
                     QStringLiteral("--ta"), QStringLiteral("Band %1").arg(i),
                     QStringLiteral("--add-id3v2")}))
                return QString();
        }
        return folder;
    }

    // A window on the library, with the folder imported through the path
    // the folders dialog takes; true once the import ended.
    bool openAndImport(const QString& folder)
    {
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1100, 700);
        m_window->show();
        m_window->setupViews();
        if (!WidgetTest::showAndWait(m_window.get()))
            return false;
        QSignalSpy ended(m_window->songList(), &MusicListContainer::importFinished);
        m_window->songList()->addMusicLibraryFolders({folder});
        // The worker's start reports an import of nothing first.
        const auto broughtSongs = [&ended] {
            return std::any_of(ended.begin(), ended.end(), [](const QList<QVariant>& args) {
                return args.first().toInt() > 0;
            });
        };
        for (int waited = 0; !broughtSongs() && waited < 240; ++waited)
            ended.wait(500);
        return broughtSongs();
    }

    MusicInfo* song(int id) const
    {
        for (MusicInfo* mi : m_window->songList()->getMusicList())
            if (mi->id() == id)
                return mi;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_config.isValid() && m_socket.isValid());
        MusicInfo::registerMetaTypes();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("TMPDIR", QFile::encodeName(m_socket.path()));
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
    }

    // A removed song's id is given to the next new song (ids are the
    // largest plus one): the ranking measures the new song by its own
    // stretch file, never by the mean it kept of the removed song's, whether
    // or not a refresh came between the removal and the new drawing.
    void aReusedIdIsMeasuredByItsOwnFile_data()
    {
        QTest::addColumn<bool>("refreshedBetween");
        QTest::newRow("a refresh between") << true;
        QTest::newRow("no refresh between") << false;
    }
    void aReusedIdIsMeasuredByItsOwnFile()
    {
        QFETCH(bool, refreshedBetween);
        const int id = 900;
        const QString file = TrackingSummary::filePath(id);
        PlaceNextRanking ranking;
        MusicInfo removed(id, QStringLiteral("Band"), QStringLiteral("removed"), QString(),
                          QString(), QString(), QStringLiteral("removed.mp3"), 3.0, 0.0, 0.0);
        removed.setPredictedArousal(0.0);
        removed.setPredictedValence(0.0);
        QVERIFY(writeMean(id, 0.9, 0.9));
        QVERIFY(std::abs(ranking.disagreementOf(removed) - std::hypot(0.9, 0.9)) < 1e-12);

        // Removed with its files; the new song under its id is not drawn yet.
        QVERIFY(QFile::remove(file));
        MusicInfo added(id, QStringLiteral("Band"), QStringLiteral("added"), QString(), QString(),
                        QString(), QStringLiteral("added.mp3"), 3.0, 0.2, -0.1);
        added.setPredictedArousal(0.2);
        added.setPredictedValence(-0.1);
        if (refreshedBetween) {
            QCOMPARE(ranking.disagreementOf(added), -1.0);
            const QVector<PlaceNextRanking::Entry> ranked = ranking.rank({&added}, 5);
            QCOMPARE(ranked.size(), 1);
            QVERIFY(!ranked.first().measured());
        }
        // Drawn, later than the removed song's file was.
        QVERIFY(writeMean(id, -0.3, 0.4));
        {
            QFile drawn(file);
            QVERIFY(drawn.open(QIODevice::ReadWrite));
            QVERIFY(drawn.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                      QFileDevice::FileModificationTime));
        }
        QVERIFY(std::abs(ranking.disagreementOf(added) - std::hypot(0.5, 0.5)) < 1e-12);
        QVERIFY(QFile::remove(file));
    }

    void switchedOffAnImportShowsNothing()
    {
        setSwitch(false);
        const QString first = makeFolder(QStringLiteral("first"), 3);
        QVERIFY(!first.isEmpty());
        QVERIFY(openAndImport(first));
        QCOMPARE(m_window->songList()->getMusicList().size(), 3);
        QVERIFY(!m_window->placeNext());
        QVERIFY(m_window->findChildren<QDockWidget*>().isEmpty());
        m_window.reset();
    }

    void anImportOffersTheLeastCertainSongs()
    {
        setSwitch(true);
        // A placed song would lead the list by far: it is never listed.
        // The other songs of the first import have no stretches yet.
        m_window = std::make_unique<MainWindow>();
        m_window->setupViews();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->songList()->getMusicList().size(), 3, 30000);
        int base = 0;
        for (MusicInfo* mi : m_window->songList()->getMusicList())
            base = qMax(base, mi->id() + 1);
        MusicInfo* placed = m_window->songList()->getMusicList().at(1);
        const int placedId = placed->id();
        QVERIFY(writeMean(placedId, placed->predictedArousal() - 2.5,
                          placed->predictedValence() + 2.5));
        placed->setArousal(placed->predictedArousal() + 0.2);
        m_window->songList()->persist(placed);
        m_window.reset();

        const QString second = makeFolder(QStringLiteral("second"), 8);
        QVERIFY(!second.isEmpty());
        QVERIFY(openAndImport(second));

        PlaceNextDock* dock = m_window->placeNext();
        QVERIFY(dock);
        QVERIFY(dock->isVisible());
        QCOMPARE(dock->windowTitle(), QStringLiteral("Place these next"));
        // Beside the plane.
        QCOMPARE(m_window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        // Nothing drawn yet but the placed song's: the others in library
        // order, the placed one left out.
        MusicInfoList inOrder = m_window->songList()->getMusicList();
        inOrder.removeAll(song(placedId));
        QCOMPARE(dock->listed(), inOrder.mid(0, 5));

        // Curvewright draws the new songs (the last one not yet) and the
        // backlog report tells the window.
        const double means[7][2] = {{0.9, 0.9}, {-0.9, -0.9}, {0.9, -0.9}, {-0.9, 0.9},
                                    {0.0, 0.0}, {0.5, -0.2},  {-0.3, 0.6}};
        for (int k = 0; k < 7; ++k)
            QVERIFY(writeMean(base + k, means[k][0], means[k][1]));
        emit m_window->songList()->isWorking(true, 1);
        QCOMPARE(m_window->songList()->getMusicList().size(), 11);
        MusicInfoList expected;
        for (int id = base; id < base + 7; ++id)
            expected << song(id);
        QVERIFY(!expected.contains(nullptr));
        std::sort(expected.begin(), expected.end(),
                  [](const MusicInfo* a, const MusicInfo* b) { return distance(a) > distance(b); });
        expected = expected.mid(0, 5);
        QCOMPARE(dock->listed(), expected);
        QTreeWidget* list = dock->list();
        for (int row = 0; row < 5; ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            QVERIFY(item->text(0).contains(expected[row]->title()));
            QVERIFY(item->text(0).contains(expected[row]->artist()));
            QCOMPARE(item->text(1), QString::number(distance(expected[row]), 'f', 2));
        }

        // A click selects the song on the plane and in the table.
        QTreeWidgetItem* third = list->topLevelItem(2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(third).center());
        QCOMPARE(m_window->plot()->planeScene()->selectedSongId(), expected[2]->id());
        QCOMPARE(m_window->table()->markedMusic(), expected[2]);
        QVERIFY(m_window->table()->isMarkShown());

        // Dragged to its place on the plane: a correction, stored; the list
        // takes in the next song.
        MusicInfo* top = expected.first();
        const double predicted = top->predictedArousal();
        for (QPushButton* button : m_window->plot()->findChildren<QPushButton*>())
            if (button->toolTip() ==
                QStringLiteral("Locks/Unlocks song drag and drop in the AV plane"))
                QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!m_window->plot()->planeScene()->isDragLocked());
        QGraphicsView* view = m_window->plot()->planeView();
        const QPoint from =
            view->mapFromScene(AVPlaneGeometry::discCentre(top->valence(), top->arousal()));
        const QPointF target = AVPlaneGeometry::discCentre(top->valence() > 0 ? -0.6 : 0.6,
                                                           top->arousal() > 0 ? -0.6 : 0.6);
        const QPoint to = view->mapFromScene(target);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(view->viewport(), from + (to - from) * i / 10);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY(std::abs(top->arousal() - predicted) > 0.1);
        const QPair<double, double> row = storedArousal(top->id());
        QCOMPARE(row.first, predicted);
        QCOMPARE(row.second, top->arousal());

        MusicInfoList next;
        for (int id = base; id < base + 7; ++id)
            if (song(id) != top)
                next << song(id);
        std::sort(next.begin(), next.end(),
                  [](const MusicInfo* a, const MusicInfo* b) { return distance(a) > distance(b); });
        QCOMPARE(dock->listed(), next.mid(0, 5));
        QVERIFY(!dock->listed().contains(song(placedId)));
    }

    void typedValuesPlaceASongAndUndrawnSongsComeLast()
    {
        QVERIFY(m_window && m_window->placeNext());
        PlaceNextDock* dock = m_window->placeNext();

        // Typed in the table's "Edit AV" dialog: stored as a correction, gone
        // from the list.
        MusicInfo* typed = dock->listed().first();
        const double typedArousal = typed->predictedArousal() > 0 ? -0.5 : 0.5;
        QTableView* view = m_window->table()->tableView();
        int row = 0;
        while (row < view->model()->rowCount() &&
               songIn(view->model()->index(row, 0).data(SongTableModel::SongRole)) != typed)
            ++row;
        QVERIFY(row < view->model()->rowCount());
        WidgetTest::whenModal([typedArousal](QWidget* modal) {
            auto* box = modal->findChild<QDoubleSpinBox*>(QStringLiteral("arousaDoubleSpinBox"));
            QVERIFY(box);
            QLineEdit* edit = box->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(typedArousal));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        WidgetTest::whenPopup([](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            QVERIFY(menu);
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("Edit AV"))
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                      menu->actionGeometry(action).center());
        });
        view->scrollTo(view->model()->index(row, 0));
        WidgetTest::windowClick(view->viewport(), Qt::RightButton,
                                view->visualRect(view->model()->index(row, 0)).center());
        QCOMPARE(typed->arousal(), typedArousal);
        QCOMPARE(storedArousal(typed->id()).second, typedArousal);
        QVERIFY(!dock->listed().contains(typed));
        QCOMPARE(dock->listed().size(), 5);

        // Placing five of the seven measured songs leaves two: the rest are
        // those whose stretches are not drawn yet, marked so.
        for (int i = 0; i < 3; ++i) {
            MusicInfo* mi = dock->listed().first();
            mi->setValence(mi->predictedValence() + 0.1);
            // What the plane says after a drop: stored, and the list moves.
            emit m_window->plot()->musicClassificationChanged(mi);
        }
        const MusicInfoList listed = dock->listed();
        QCOMPARE(listed.size(), 5);
        QVERIFY(distance(listed[0]) >= distance(listed[1]));
        for (int row = 2; row < 5; ++row) {
            QCOMPARE(distance(listed[row]), -1.0);
            QCOMPARE(dock->list()->topLevelItem(row)->text(1), QStringLiteral("not drawn yet"));
        }
        // Turned off in the settings window at run time: the list goes.
        auto* settings = new DefinitionsDialog(nullptr);
        settings->setSwitches(FeatureSwitches());
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "setingsDialogClosed",
                                          Qt::DirectConnection,
                                          Q_ARG(DefinitionsDialog*, settings)));
        QVERIFY(!m_window->placeNext());
        QVERIFY(m_window->findChildren<QDockWidget*>().isEmpty());
        m_window.reset();
    }
};

QTEST_MAIN(TestPlaceNext)
#include "tst_placenext.moc"
