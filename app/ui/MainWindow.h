#pragma once

#include "FeatureSwitches.h"
#include "MusicInfo.h"

#include <QMainWindow>

class DefinitionsDialog;
class MusicInfoTable;
class MusicListContainer;
class MprisService;
class MusicPlayerControls;
class PlaceNextDock;
class QAction;
class QBoxLayout;
class QMenu;
class QProcess;
class QPushButton;
class SearchBar;
class ThayerPlot;

// The application's one window: the plane on the left; the search bar, the
// song table and the player bar on the right; the File and Help menus and the
// status bar. It owns the song list, wires every view to it and keeps the
// settings.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Creates the table and the player bar and loads the settings; once.
    void setupViews();
    void loadSettings();
    void saveSettings();

    MusicListContainer* songList() const { return musicListContainer; }
    ThayerPlot* plot() const { return thayerPlot; }
    // "Place these next", while its switch is on.
    PlaceNextDock* placeNext() const { return placeNextDock; }
    MusicInfoTable* table() const { return musicInfoTable; }
    MusicPlayerControls* playerControls() const { return musicPlayerControls; }

    static QString statisticsReport(int songCount, const QList<int>& quadrantCounts);

protected:
    // The playlist file to write, asked with a file chooser; empty when the
    // user cancelled. Tests answer it themselves.
    virtual QString askForPlaylistFile();
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void musicDoubleClicked(MusicInfo* mi);
    void musicSingleClickedInTable(MusicInfo* mi);
    void musicSingleClickedInTP(MusicInfo* mi);
    void setingsDialogClosed(DefinitionsDialog* dialog);
    void changeWorkingState(bool isWorking, int min_left);
    void nNewSongs(int n);
    void resetMusicClassifications();
    void showStatistics();
    void resetMusicLibrary();
    void manageFolders();
    void about();
    void save();
    void exportTPImg();
    void openSettings();
    void reTrainModel();
    void undoRetrain();
    void showNote(const QString& text);
    void showWarning(const QString& text);
    void makeDemoLibrary();
    // The additions turned on or off, at start and when the settings close.
    void applySwitches(const FeatureSwitches& turned);
    const FeatureSwitches& featureSwitches() const { return switches; }

private:
    // The player on the session bus for the desktop's media controls.
    void setMediaControls(bool on);
    void buildForm();
    void createActions();
    void createMenus();
    void retranslate();
    bool confirm(const QString& question);
    void guardedRetrain();
    // Shown with the guarded retraining, enabled while a retraining can be undone.
    void updateUndoRetrain();
    // With no folder yet, a button in the status bar makes and adds a small
    // library of generated music; nothing is asked on later starts.
    void offerDemoLibrary();
    void demoLibraryMade(const QString& folder, bool made, const QString& why);
    // Writes one path per line; false when the file cannot be written.
    bool writePlaylist(const QString& fileName);
    void setPlaceNext(bool on);
    void importFinished(int newSongs);
    void refreshPlaceNext();

    FeatureSwitches switches;
    MusicListContainer* musicListContainer = nullptr;
    MusicInfoTable* musicInfoTable = nullptr;
    SearchBar* searchBar = nullptr;
    MusicPlayerControls* musicPlayerControls = nullptr;
    ThayerPlot* thayerPlot = nullptr;
    PlaceNextDock* placeNextDock = nullptr;
    bool viewsReady = false;
    bool altAlone = false;
    // The last note shown, which a menu's status tip may hide for a while.
    QString lastNote;
    QPushButton* demoButton = nullptr;
    QProcess* demoGenerator = nullptr;
    MprisService* mediaControls = nullptr;

    QBoxLayout* thayerPlotLayout = nullptr;
    QBoxLayout* mainLayout = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* saveAct = nullptr;
    QAction* exportAct = nullptr;
    QAction* settingsAct = nullptr;
    QAction* foldersAct = nullptr;
    QAction* retrainAct = nullptr;
    QAction* undoRetrainAct = nullptr;
    QAction* resetLibraryAct = nullptr;
    QAction* resetClassificationsAct = nullptr;
    QAction* exitAct = nullptr;
    QAction* statisticsAct = nullptr;
    QAction* aboutAct = nullptr;
};
