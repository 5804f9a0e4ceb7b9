// The whole window with both switches on, on the real database, worker,
// models and Curvewright: the songs' files get their tempo and mood once
// analysed, the table shows the tempo, and a correction typed in the Edit AV
// dialog or a reset reaches the file; with the writing off again, none does.
#include "AudioFixtures.h"
#include "FeatureSwitches.h"
#include "MainWindow.h"
#include "MoodTagWriter.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "SongTableModel.h"
#include "TestFiles.h"
#include "WidgetTestSupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <memory>

namespace {

// Opens the file anew on each call, so it sees what is on disk at that moment. A file that cannot
// be opened and a key that is absent both give a null string, and of several values only the first
// counts. The `false` skips reading the audio properties, which are not needed here.
QString tagOf(const QString& path, const char* key)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull())
        return QString();
    const TagLib::PropertyMap props = ref.file()->properties();
    const auto found = props.find(key);
    return found == props.end() || found->second.isEmpty()
               ? QString()
               : QString::fromStdString(found->second.front().to8Bit(true));
}

// Gives text like "0.625 -0.375", arousal first. A file without the two tags gives a lone space,
// which equals no expected mood.
QString moodOf(const QString& path)
{
    return tagOf(path, "AFFECTUNE_AROUSAL") + QLatin1Char(' ') + tagOf(path, "AFFECTUNE_VALENCE");
}

// Formats with the writer's own function, so rounding cannot make the two differ. Order and
// separator must stay those of moodOf().
QString expectedMood(double arousal, double valence)
{
    return MoodTagWriter::valueText(arousal) + QLatin1Char(' ') + MoodTagWriter::valueText(valence);
}

// Only arms a callback and returns, so it must be called before the click that opens the menu. The
// callback runs after this function has ended, hence the copy of `entry`.
void chooseInMenu(const QString& entry)
{
    WidgetTest::whenPopup([entry](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        // With no such entry the menu is closed, so that it does not stay open over the window;
        // the caller's next check then fails.
        menu->close();
    });
}

// Like chooseInMenu(), to be called before the dialog opens; the texts are copied for the
// callback.
void typeInEditDialog(const QString& arousal, const QString& valence)
{
    WidgetTest::whenModal([=](QWidget* modal) {
        for (const auto& [name, typed] : {std::make_pair("arousaDoubleSpinBox", arousal),
                                          std::make_pair("valenceDoubleSpinBox", valence)}) {
            auto* box = modal->findChild<QDoubleSpinBox*>(QLatin1String(name));
            QVERIFY(box);
            QLineEdit* edit = box->findChild<QLineEdit*>();
            // The old number is removed first, or the typed characters would be added to it.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
        }
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
}

} // namespace

// The two tests belong together: the first has the songs analysed and their tempos stored, the
// second starts a new window on what the first left behind.
class TestMoodTagWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_config;
    QTemporaryDir m_socket;
    QString m_music;
    std::unique_ptr<MainWindow> m_window;

    // Follows m_window, so the result is good only until the window is next replaced.
    MusicInfoTable* table() const { return m_window->table(); }

    // The menu choice is armed before the click that opens the menu. For "Edit AV" the caller must
    // have armed typeInEditDialog() before this as well.
    void rightClickRow(int row, const QString& entry)
    {
        QTableView* view = table()->tableView();
        chooseInMenu(entry);
        WidgetTest::windowClick(view->viewport(), Qt::RightButton,
                                view->visualRect(view->model()->index(row, 0)).center());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_config.isValid() && m_socket.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("TMPDIR", QFile::encodeName(m_socket.path()));
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));
        m_music = m_work.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(m_music));
        // Two songs of unlike sound: a steady tone, and noise followed by a tone.
        const std::vector<std::vector<float>> songs{
            AudioFixtures::harmonicTone(220, 5, 44100, 6),
            AudioFixtures::concat(AudioFixtures::noise(44100, 3, 0.6, 3),
                                  AudioFixtures::harmonicTone(440, 3, 44100, 3))};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            const QString wav = m_work.filePath(QStringLiteral("s%1.wav").arg(i));
            QVERIFY(AudioFixtures::writeWav(wav, songs[i], 44100, 2));
            QVERIFY(
                AudioFixtures::encodeMp3(wav, m_music + QStringLiteral("/song %1.mp3").arg(i),
                                         {QStringLiteral("--tt"), QStringLiteral("Song %1").arg(i),
                                          QStringLiteral("--add-id3v2")}));
        }
        QSettings settings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        settings.beginGroup(QStringLiteral("Application Definitions"));
        settings.setValue(QStringLiteral("musicFolders"), QStringList{m_music});
        FeatureSwitches switches;
        switches.showTempo = true;
        switches.writeMoodTags = true;
        // Written while the group is still open, so the switches land beside musicFolders; after
        // endGroup() they would go to the top level.
        switches.write(settings);
        settings.endGroup();
        settings.sync();
    }

    void cleanupTestCase()
    {
        // There is no window if initTestCase() failed, since the first test is what makes it.
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    void correctionsReachTheFiles()
    {
        m_window.reset(new MainWindow);
        m_window->setupViews();
        QVERIFY(WidgetTest::showAndWait(m_window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), 2, 120000);

        // Once analysed, each file holds its tempo and the values on show.
        for (int row = 0; row < 2; ++row) {
            // The order of the rows need not be that of the files, so each file is found through
            // the song in its row.
            const MusicInfo* song = table()->songAt(row);
            QVERIFY(song->hasTempo());
            // The table and the BPM tag both show the tempo as a whole number: 119.6 would be
            // "120" in either.
            const QString bpm = QString::number(qRound(song->tempo()));
            QCOMPARE(table()
                         ->tableView()
                         ->model()
                         ->index(row, SongTableModel::TempoColumn)
                         .data()
                         .toString(),
                     bpm);
            // The tags are written some time after the song appears, so the mood is waited for.
            // The tempo is then read at once and must have arrived with it.
            QTRY_COMPARE_WITH_TIMEOUT(moodOf(song->fileName()),
                                      expectedMood(song->arousal(), song->valence()), 10000);
            QCOMPARE(tagOf(song->fileName(), "BPM"), bpm);
        }

        // Typed in the Edit AV dialog.
        MusicInfo* song = table()->songAt(0);
        // The title is noted before the correction to show afterwards that writing the mood leaves
        // the other tags alone.
        const QString file = song->fileName();
        const QString title = tagOf(file, "TITLE");
        typeInEditDialog(QStringLiteral("0.625"), QStringLiteral("-0.375"));
        rightClickRow(0, QStringLiteral("Edit AV"));
        // Compared exactly: 0.625 and -0.375 are 5/8 and -3/8, which a double holds without
        // rounding. No wait is needed, as the song must have its new value when the click returns.
        QCOMPARE(song->arousal(), 0.625);
        QTRY_COMPARE_WITH_TIMEOUT(moodOf(file), QStringLiteral("0.625 -0.375"), 10000);
        QCOMPARE(tagOf(file, "TITLE"), title);

        // Put back where the models placed it.
        rightClickRow(table()->rowOf(song), QStringLiteral("Reset Classification"));
        // The row is looked up again with rowOf() above, since a correction may move the song
        // within the table.
        QCOMPARE(song->arousal(), song->predictedArousal());
        QTRY_COMPARE_WITH_TIMEOUT(
            moodOf(file), expectedMood(song->predictedArousal(), song->predictedValence()), 10000);

        // Writing turned off: the next correction stays in the library.
        const QString before = moodOf(file);
        // From here on a correction must change the song in the library while its file keeps the
        // mood noted just before.
        m_window->songList()->setMoodTagsWritten(false);
        typeInEditDialog(QStringLiteral("0.125"), QStringLiteral("0.125"));
        rightClickRow(table()->rowOf(song), QStringLiteral("Edit AV"));
        QCOMPARE(song->arousal(), 0.125);
        QCOMPARE(moodOf(file), before);
    }

    // At the next start the tempos come from the library: the caches they
    // were found in are gone by then.
    void temposComeBackAtTheNextStart()
    {
        // Taken from the old window, which is about to go, and sorted, as the new one may list the
        // songs in another order.
        QStringList shown;
        for (int row = 0; row < 2; ++row)
            shown << QString::number(qRound(table()->songAt(row)->tempo()));
        std::sort(shown.begin(), shown.end());
        // The first window must be gone before its cache is removed and before a second one opens
        // the same library.
        m_window.reset();
        QVERIFY(QDir(QStringLiteral("resources/mer_data/song_data_cache")).removeRecursively());
        // The folder is put back empty, so only its contents are missing at the next start.
        QVERIFY(QDir().mkpath(QStringLiteral("resources/mer_data/song_data_cache")));

        m_window.reset(new MainWindow);
        m_window->setupViews();
        QTRY_COMPARE_WITH_TIMEOUT(table()->rowCount(), 2, 30000);
        QAbstractItemModel* model = table()->tableView()->model();
        // A lambda, so that each try of the macro below reads the table afresh: the tempos may
        // come in after the rows.
        const auto tempoTexts = [model] {
            QStringList texts;
            for (int row = 0; row < model->rowCount(); ++row)
                texts << model->index(row, SongTableModel::TempoColumn).data().toString();
            std::sort(texts.begin(), texts.end());
            return texts;
        };
        QTRY_COMPARE_WITH_TIMEOUT(tempoTexts(), shown, 10000);
    }
};

AFFECTUNE_WIDGET_TEST_MAIN(TestMoodTagWindow)
#include "tst_moodtagwindow.moc"
