#include "MainWindow.h"

#include "AppSettings.h"
#include "DataSource.h"
#include "DefinitionsDialog.h"
#include "FoldersManagerDialog.h"
#include "MprisService.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "PlaceNextDock.h"
#include "SearchBar.h"
#include "SvgIcon.h"
#include "TIRProcessSingleton.h"
#include "ThayerPlot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QCloseEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QScreen>
#include <QSpacerItem>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QTime>
#include <QVBoxLayout>

#include <memory>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    buildForm();
    TIRProcessSingleton::getInstance();
    setWindowIcon(SvgIcon::icon(QStringLiteral("application_icon")));
    musicListContainer = new MusicListContainer(std::make_unique<DataSource>());

    searchBar = new SearchBar(this);
    mainLayout->addWidget(searchBar);
    connect(searchBar, &SearchBar::textEdited, musicListContainer, &MusicListContainer::updateFilder);
    connect(musicListContainer, &MusicListContainer::isWorking, this, &MainWindow::changeWorkingState);
    connect(musicListContainer, &MusicListContainer::allFiltersCleared, searchBar, &SearchBar::clearText);
    connect(musicListContainer, &MusicListContainer::nNewSongs, this, &MainWindow::nNewSongs);
    connect(musicListContainer, &MusicListContainer::statusMessage, this, &MainWindow::showNote);
    connect(musicListContainer, &MusicListContainer::warning, this, &MainWindow::showWarning);

    thayerPlot = new ThayerPlot(false, nullptr);
    thayerPlotLayout->addWidget(thayerPlot);
    thayerPlotLayout->addSpacing(19);
    MusicListContainer* list = musicListContainer;
    connect(thayerPlot, &ThayerPlot::resetClassificationOf, list, &MusicListContainer::resetClassificationOf);
    connect(thayerPlot, &ThayerPlot::musicDoubleClicked, this, &MainWindow::musicDoubleClicked);
    connect(thayerPlot, &ThayerPlot::requestForPlaylistByPoint, list,
            &MusicListContainer::filterByProximityToPoint);
    connect(thayerPlot, &ThayerPlot::requestForPlaylistByPath, list,
            &MusicListContainer::filterByProximityToPointList);
    connect(thayerPlot, &ThayerPlot::musicClassificationChanged, list, &MusicListContainer::persist);
    connect(thayerPlot, &ThayerPlot::clearSelection, list, &MusicListContainer::clearAllFilters);

    viewsReady = false;
    createActions();
    createMenus();
}

void MainWindow::buildForm()
{
    setObjectName(QStringLiteral("MainWindow"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9, QFont::Normal));
    setStyleSheet(QStringLiteral("#MainWindow{\nbackground-color: rgb(208, 208, 208);\n}"));
    QPalette gray = palette();
    gray.setColor(QPalette::Window, QColor(208, 208, 208));
    setPalette(gray);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* horizontal = new QHBoxLayout(central);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setSpacing(1);
    horizontal->setContentsMargins(2, 2, 10, 2);
    thayerPlotLayout = new QVBoxLayout();
    thayerPlotLayout->setObjectName(QStringLiteral("thayerPlotLayout"));
    thayerPlotLayout->setSpacing(6);
    mainLayout = new QVBoxLayout();
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(6);
    mainLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // The plane keeps its width; the table takes what the window grows by.
    horizontal->addLayout(thayerPlotLayout, 0);
    horizontal->addLayout(mainLayout, 1);
    setCentralWidget(central);

    menuBar()->setObjectName(QStringLiteral("menuBar"));
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    retranslate();
    // Laid out for 1280 x 800; a smaller screen gets most of itself.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    resize(QSize(1280, 800).boundedTo(screen * 0.95));
}

void MainWindow::retranslate()
{
    setWindowTitle(tr("Affectune"));
}

bool MainWindow::event(QEvent* event)
{
    // A menu's status tip replaces the note while it is shown; when the tip
    // goes, the note (the work going on, say) comes back.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? lastNote : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::createActions()
{
    const auto action = [this](const QString& text, const QString& tip, auto slot) {
        auto* a = new QAction(text, this);
        a->setStatusTip(tip);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    saveAct = action(tr("&Save playlist"), tr("Save the playlist to disk"), &MainWindow::save);
    saveAct->setShortcut(QKeySequence::Save);
    exportAct = action(tr("&Export plot to PNG"), tr("Save the Thayer Plot image to disk"),
                       &MainWindow::exportTPImg);
    settingsAct = action(tr("Settings"), tr("Open the settings window"), &MainWindow::openSettings);
    foldersAct = action(tr("&Manage Folders"), QStringLiteral("Manage the music folders"),
                        &MainWindow::manageFolders);
    retrainAct = action(tr("Retrain Models"),
                        QStringLiteral("Retrains the MER models used to assign AV values to songs."),
                        &MainWindow::reTrainModel);
    undoRetrainAct = action(tr("Undo retrain"),
                            tr("Puts back the models and the songs' values from before the last "
                               "retrain."),
                            &MainWindow::undoRetrain);
    undoRetrainAct->setObjectName(QStringLiteral("undoRetrainAction"));
    undoRetrainAct->setVisible(false);
    resetLibraryAct = action(QStringLiteral("Reset Music Library"),
                             QStringLiteral("Reset the music library."), &MainWindow::resetMusicLibrary);
    resetClassificationsAct = action(QStringLiteral("Reset All Music Classifications"),
                                     QStringLiteral("Resets all music classifications to the original"),
                                     &MainWindow::resetMusicClassifications);
    exitAct = action(tr("E&xit"), tr("Exit the application"), &QWidget::close);
    exitAct->setShortcut(QKeySequence::Quit);
    statisticsAct = action(tr("&Show statistics"), QStringLiteral("Shows the music library statistics."),
                           &MainWindow::showStatistics);
    aboutAct = action(tr("&About"), tr("Show the application's About box"), &MainWindow::about);
}

void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addActions({saveAct, exportAct});
    fileMenu->addSeparator();
    fileMenu->addActions({settingsAct, foldersAct, retrainAct, undoRetrainAct, resetLibraryAct,
                          resetClassificationsAct});
    fileMenu->addSeparator();
    fileMenu->addAction(exitAct);
    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addActions({statisticsAct, aboutAct});
}

MainWindow::~MainWindow()
{
    // Off the bus before the song list and the controls it drives go.
    setMediaControls(false);
    // A demo library being made is abandoned; its end must not reach a
    // window that is going.
    if (demoGenerator) {
        demoGenerator->disconnect(this);
        demoGenerator->terminate();
        if (!demoGenerator->waitForFinished(3000))
            demoGenerator->kill();
        demoGenerator->waitForFinished(3000);
    }
    saveSettings();
    // The worker may still be sending a job: it stops before the generator does.
    musicListContainer->shutdown();
    if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
        client->terminate();
    // The views point into the song list's records: they go first.
    delete takeCentralWidget();
    delete musicListContainer;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The program ends with this window (SIGTERM closes it too): a tracking
    // window left open would keep it running after its generator had gone.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != this && other->isVisible())
            other->close();
    }
}

void MainWindow::setupViews()
{
    if (viewsReady)
        return;
    musicInfoTable = new MusicInfoTable(musicListContainer->getMusicList(), this);
    mainLayout->addWidget(musicInfoTable, 1);
    musicListContainer->addMusicLister(musicInfoTable);
    musicListContainer->addMusicDisplayer(musicInfoTable);
    MusicListContainer* list = musicListContainer;
    connect(musicInfoTable, &MusicInfoTable::musicSingleClicked, this, &MainWindow::musicSingleClickedInTable);
    connect(musicInfoTable, &MusicInfoTable::resetClassificationOf, list,
            &MusicListContainer::resetClassificationOf);
    connect(musicInfoTable, &MusicInfoTable::musicClassificationChanged, list, &MusicListContainer::persist);
    connect(musicInfoTable, &MusicInfoTable::musicDoubleClicked, this, &MainWindow::musicDoubleClicked);
    musicListContainer->setMusicIterator(musicInfoTable);
    musicListContainer->addMusicLister(thayerPlot);

    musicPlayerControls = new MusicPlayerControls(musicListContainer, this);
    mainLayout->addWidget(musicPlayerControls);
    musicListContainer->addMusicDisplayer(musicPlayerControls);
    connect(thayerPlot, &ThayerPlot::musicSingleClicked, this, &MainWindow::musicSingleClickedInTP);
    loadSettings();
    viewsReady = true;
    if (musicListContainer->getMusicFolders().isEmpty())
        offerDemoLibrary();
    const QString notice = musicListContainer->startupNotice();
    if (!notice.isEmpty())
        showWarning(notice);
}

// In the status bar and in a box: the work notes that follow soon replace
// the bar's. The box does not stop the window; one stays up per text.
void MainWindow::showWarning(const QString& text)
{
    showNote(text);
    for (QMessageBox* shown : findChildren<QMessageBox*>(QStringLiteral("warning")))
        if (shown->text() == text)
            return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Affectune"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("warning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Over the window, once it is shown.
    QMetaObject::invokeMethod(box, "show", Qt::QueuedConnection);
}

namespace {

// The generator of the demo library, beside the programs' resources.
const char* const kDemoGenerator = "tools/demo/demo_library.py";

QString demoFolder()
{
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::homePath() + QStringLiteral("/Music");
    return music + QStringLiteral("/Affectune Demo");
}

} // namespace

void MainWindow::offerDemoLibrary()
{
    if (!QFile::exists(QLatin1String(kDemoGenerator)))
        return;
    demoButton = new QPushButton(tr("Add a demo library"), this);
    demoButton->setObjectName(QStringLiteral("demoLibraryButton"));
    demoButton->setToolTip(tr("Makes 20 short pieces of music in \"%1\" and adds them to the library")
                               .arg(QDir::toNativeSeparators(demoFolder())));
    connect(demoButton, &QPushButton::clicked, this, &MainWindow::makeDemoLibrary);
    statusBar()->addPermanentWidget(demoButton);
    showNote(tr("Your library is empty: add your music with File > Manage Folders, or try the demo "
                "library."));
}

void MainWindow::makeDemoLibrary()
{
    demoButton->setEnabled(false);
    demoButton->setText(tr("Making the demo library..."));
    const QString folder = demoFolder();
    auto* generator = new QProcess(this);
    demoGenerator = generator;
    generator->setProcessChannelMode(QProcess::MergedChannels);
    connect(generator, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, generator, folder](int code, QProcess::ExitStatus status) {
                const QStringList output = QString::fromLocal8Bit(generator->readAll())
                                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                generator->deleteLater();
                demoLibraryMade(folder, status == QProcess::NormalExit && code == 0,
                                output.isEmpty() ? QString() : output.last());
            });
    connect(generator, &QProcess::errorOccurred, this, [this, generator, folder](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        generator->deleteLater();
        demoLibraryMade(folder, false, tr("python3 could not be started"));
    });
    generator->start(QStringLiteral("python3"), {QLatin1String(kDemoGenerator), folder});
}

void MainWindow::demoLibraryMade(const QString& folder, bool made, const QString& why)
{
    demoGenerator = nullptr;
    if (!made) {
        showNote(tr("The demo library could not be made: %1").arg(why));
        demoButton->setText(tr("Add a demo library"));
        demoButton->setEnabled(true);
        return;
    }
    statusBar()->removeWidget(demoButton);
    demoButton->deleteLater();
    demoButton = nullptr;
    musicListContainer->addMusicLibraryFolders({folder});
    saveSettings();
}

void MainWindow::loadSettings()
{
    const AppSettings settings = AppSettings::load();
    musicListContainer->setMusicFolders(settings.musicFolders);
    musicListContainer->setPlaylistN(settings.playlistN);
    thayerPlot->setNToElected(settings.playlistN);
    musicListContainer->setPlaylistThreshold(settings.playlistThreshold);
    applySwitches(settings.switches);
}

void MainWindow::saveSettings()
{
    AppSettings settings;
    settings.musicFolders = musicListContainer->getMusicFolders();
    settings.playlistN = musicListContainer->playlistN();
    settings.playlistThreshold = musicListContainer->playlistThreshold();
    settings.switches = switches;
    settings.save();
}

void MainWindow::applySwitches(const FeatureSwitches& turned)
{
    musicListContainer->setMoreFormats(turned.moreFormats);
    switches = turned;
    musicListContainer->setTempoShown(turned.showTempo);
    if (musicInfoTable)
        musicInfoTable->setTempoShown(turned.showTempo);
    musicListContainer->setMoodTagsWritten(turned.writeMoodTags);
    updateUndoRetrain();
    setMediaControls(turned.mediaControls);
    if (musicPlayerControls)
        musicPlayerControls->setTrackingSeekBar(turned.trackingSeekBar);
    setPlaceNext(turned.placeNext);
}

void MainWindow::updateUndoRetrain()
{
    undoRetrainAct->setVisible(switches.guardedRetrain);
    undoRetrainAct->setEnabled(switches.guardedRetrain && musicListContainer->canUndoRetrain());
}

void MainWindow::setMediaControls(bool on)
{
    if (!on || !musicPlayerControls) {
        delete mediaControls;
        mediaControls = nullptr;
        return;
    }
    if (mediaControls)
        return;
    mediaControls = new MprisService(this, musicListContainer, musicPlayerControls, this);
    // Without a session bus the window goes on as before; the service said why.
    if (!mediaControls->start()) {
        delete mediaControls;
        mediaControls = nullptr;
    }
}

void MainWindow::setPlaceNext(bool on)
{
    if (on == (placeNextDock != nullptr))
        return;
    if (!on) {
        delete placeNextDock;
        placeNextDock = nullptr;
        return;
    }
    placeNextDock = new PlaceNextDock(this);
    addDockWidget(Qt::RightDockWidgetArea, placeNextDock);
    // Shown after an import; until then (or once closed) it waits.
    placeNextDock->hide();
    connect(placeNextDock, &PlaceNextDock::songChosen, this, [this](MusicInfo* mi) {
        musicSingleClickedInTable(mi);
        musicSingleClickedInTP(mi);
    });
    MusicListContainer* list = musicListContainer;
    connect(list, &MusicListContainer::importFinished, this, &MainWindow::importFinished,
            Qt::UniqueConnection);
    // A song placed or reset, songs removed, images drawn: the ranking moves.
    connect(list, &MusicListContainer::songListUpdated, this, &MainWindow::refreshPlaceNext,
            Qt::UniqueConnection);
    connect(list, &MusicListContainer::nNewSongs, this, &MainWindow::refreshPlaceNext,
            Qt::UniqueConnection);
    connect(list, &MusicListContainer::isWorking, this, &MainWindow::refreshPlaceNext,
            Qt::UniqueConnection);
    connect(thayerPlot, &ThayerPlot::musicClassificationChanged, this,
            &MainWindow::refreshPlaceNext, Qt::UniqueConnection);
    if (musicInfoTable)
        connect(musicInfoTable, &MusicInfoTable::musicClassificationChanged, this,
                &MainWindow::refreshPlaceNext, Qt::UniqueConnection);
}

void MainWindow::importFinished(int newSongs)
{
    if (!placeNextDock || newSongs <= 0)
        return;
    placeNextDock->refresh(musicListContainer->getMusicList());
    placeNextDock->show();
}

void MainWindow::refreshPlaceNext()
{
    // A hidden list keeps no records, which may be deleted meanwhile.
    if (placeNextDock)
        placeNextDock->refresh(placeNextDock->isVisible() ? musicListContainer->getMusicList()
                                                          : MusicInfoList());
}

void MainWindow::musicDoubleClicked(MusicInfo* mi)
{
    musicListContainer->play(mi);
}

void MainWindow::musicSingleClickedInTable(MusicInfo* mi)
{
    thayerPlot->selectMusic(mi);
}

void MainWindow::musicSingleClickedInTP(MusicInfo* mi)
{
    if (musicInfoTable)
        musicInfoTable->selectMusic(mi);
}

void MainWindow::openSettings()
{
    auto* dialog = new DefinitionsDialog(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setPlaylistSize(musicListContainer->playlistN());
    dialog->setThreshold(musicListContainer->playlistThreshold());
    dialog->setSwitches(switches);
    dialog->show();
    connect(dialog, &DefinitionsDialog::closed, this, &MainWindow::setingsDialogClosed);
}

void MainWindow::setingsDialogClosed(DefinitionsDialog* dialog)
{
    musicListContainer->setPlaylistN(dialog->playlistSize());
    musicListContainer->setPlaylistThreshold(dialog->threshold());
    thayerPlot->setNToElected(dialog->playlistSize());
    applySwitches(dialog->switches());
    dialog->deleteLater();
    saveSettings();
}

void MainWindow::manageFolders()
{
    const QStringList before = musicListContainer->getMusicFolders();
    FoldersManagerDialog dialog(before, this);
    if (dialog.exec() == QDialog::Accepted) {
        // What the list holds at OK decides: a folder removed and added back
        // in one visit stays, with its songs and their corrections.
        const QStringList listed = dialog.listedFolders();
        QStringList removed;
        for (const QString& folder : dialog.removedFolders())
            if (!listed.contains(folder))
                removed << folder;
        musicListContainer->addMusicLibraryFolders(dialog.folders());
        musicListContainer->removeMusicLibraryFolders(removed);
    }
    saveSettings();
}

QString MainWindow::askForPlaylistFile()
{
    return QFileDialog::getSaveFileName(this, tr("Save Playlist"), QStringLiteral("."),
                                        tr("Playlist Files (*.m3u);;All Files (*)"));
}

void MainWindow::save()
{
    const QString fileName = askForPlaylistFile();
    if (fileName.isEmpty())
        return;
    if (writePlaylist(fileName))
        showNote(QStringLiteral("Playlist saved to file ") + fileName);
    else
        showNote(QStringLiteral("The playlist could not be saved to ") + fileName + QLatin1Char('.'));
}

bool MainWindow::writePlaylist(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const MusicInfo* mi : musicListContainer->getMusicList()) {
        // Players open the lines as file names: in the file system's encoding.
        if (file.write(QFile::encodeName(mi->fileName()) + '\n') < 0)
            return false;
    }
    return file.flush();
}

void MainWindow::exportTPImg()
{
    showNote(thayerPlot->exportImage() ? QStringLiteral("Thayer Plot image saved.")
                                       : QStringLiteral("The Thayer Plot image could not be saved."));
}

bool MainWindow::confirm(const QString& question)
{
    return QMessageBox::question(this, QStringLiteral("Please confirm"), question,
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
}

void MainWindow::resetMusicClassifications()
{
    if (confirm(QStringLiteral("Do you want to reset your music classifications? This will erase "
                               "all the classification changes you made.")))
        musicListContainer->resetClassifications();
}

void MainWindow::resetMusicLibrary()
{
    if (!confirm(QStringLiteral("Do you want to reset your music library? This will erase all your "
                                "defenitions and the program will close.")))
        return;
    musicListContainer->deleteAllSongs();
    close();
}

void MainWindow::reTrainModel()
{
    if (!confirm(QStringLiteral("Do you want to retrain the MER models? You won't be able to use the "
                                "aplication while the operation is performed.")))
        return;
    showNote(QStringLiteral("Retrain in progress. Please wait..."));
    if (switches.guardedRetrain) {
        guardedRetrain();
        return;
    }
    const QString inProgress = lastNote;
    const bool trained = musicListContainer->reTrainModels();
    // A note the song list left on the way (songs left out) is kept beside.
    const QString said = lastNote == inProgress ? QString() : QLatin1Char(' ') + lastNote;
    showNote(trained ? QStringLiteral("Retrain finished.") + said
                     : QStringLiteral("Retrain failed: the models could not be trained; every song "
                                      "keeps its values."));
}

void MainWindow::guardedRetrain()
{
    const RetrainOutcome outcome = musicListContainer->guardedReTrainModels();
    showNote(outcome.message());
    updateUndoRetrain();
}

void MainWindow::undoRetrain()
{
    if (!musicListContainer->canUndoRetrain()) {
        updateUndoRetrain();
        return;
    }
    if (!confirm(QStringLiteral("Do you want to undo the last retrain? The models and every song's "
                                "values from before it will come back, but for the songs you "
                                "placed since.")))
        return;
    showNote(musicListContainer->undoRetrain()
                 ? QStringLiteral(
                       "Retrain undone: the previous models and every song's values are back, "
                       "but for the songs you placed since.")
                 : QStringLiteral("Undo retrain failed: the previous models could not be put back; "
                                  "the log says why."));
    updateUndoRetrain();
}

QString MainWindow::statisticsReport(int songCount, const QList<int>& quadrantCounts)
{
    QString html = QStringLiteral("<h2>Statistics Report</h2>");
    html += QStringLiteral("<b>Number of songs in the library:</b> %1<br/>").arg(songCount);
    for (int q = 0; q < quadrantCounts.size(); ++q)
        html += QStringLiteral("<b>Songs in quadrant %1:</b> %2<br/>").arg(q + 1).arg(quadrantCounts.at(q));
    return html;
}

void MainWindow::showStatistics()
{
    auto* report = new QTextBrowser();
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setObjectName(QStringLiteral("statisticsReport"));
    report->setReadOnly(true);
    report->setMaximumWidth(400);
    report->setWindowTitle(tr("Statistics"));
    report->setHtml(statisticsReport(musicListContainer->songCount(),
                                     musicListContainer->getQuadrantCounts()));
    report->show();
}

void MainWindow::about()
{
    QMessageBox::about(
        this, tr("About Menu"),
        tr("<h3>Affectune</h3>"
           "<p>Affectune places every song of your music library on the arousal-valence plane "
           "of mood: how calm or energetic it is, and how dark or bright. It predicts both "
           "values from the audio with support-vector regression, lets you build playlists "
           "from the plane, learns from the songs you move, and draws for every song a "
           "mood-tracking image of how its mood changes.</p>"
           "<p>Built on Qt %1, Qwt, Phonon, TagLib, LIBSVM, FFTW, libsndfile, libmpg123 and "
           "SQLite.</p>")
            .arg(QString::fromLatin1(qVersion())));
}

void MainWindow::nNewSongs(int n)
{
    showNote(QString::number(n) + QStringLiteral(" songs added to the library at ") +
             QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('.'));
}

void MainWindow::changeWorkingState(bool isWorking, int min_left)
{
    const int blacklisted = musicListContainer->blacklistedCount();
    const QString suffix =
        blacklisted > 0 ? QStringLiteral(" Tracking not available for %1 songs.").arg(blacklisted)
                        : QString();
    if (!isWorking)
        showNote(statusBar()->currentMessage().size() < 2 ? suffix : QStringLiteral("Done.") + suffix);
    else if (min_left < 1)
        showNote(QStringLiteral("Analysing...") + suffix);
    else
        showNote(QStringLiteral("Analysing... At least %1 songs left.").arg(min_left) + suffix);
}

void MainWindow::showNote(const QString& text)
{
    lastNote = text;
    statusBar()->showMessage(text);
    // A retraining blocks the event loop; its note must be on screen first.
    statusBar()->repaint();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    altAlone = event->key() == Qt::Key_Alt && !event->isAutoRepeat();
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_MediaPlay:
        if (musicPlayerControls)
            musicPlayerControls->pressPlayPause();
        break;
    case Qt::Key_MediaStop:
        if (musicPlayerControls)
            musicPlayerControls->pressStop();
        break;
    case Qt::Key_MediaPrevious:
        if (musicPlayerControls)
            musicPlayerControls->pressBackward();
        break;
    case Qt::Key_MediaNext:
        if (musicPlayerControls)
            musicPlayerControls->pressFoward();
        break;
    case Qt::Key_Alt:
        // Alt as part of a shortcut or mnemonic leaves the menu bar alone.
        if (altAlone)
            menuBar()->setVisible(!menuBar()->isVisible());
        altAlone = false;
        break;
    default:
        QMainWindow::keyReleaseEvent(event);
    }
}
