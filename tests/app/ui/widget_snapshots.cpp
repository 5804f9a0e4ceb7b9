// Renders the song table, the search bar, the player controls and the three
// dialogs with 30 songs to PNG files, for a look at them as a user sees them.
// Usage: widget_snapshots OUTPUT_DIR
// Run with QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR=2 renders them as on a
// high-density screen (the files are then named ...@2x.png).
#include "AVEditDialog.h"
#include "DefinitionsDialog.h"
#include "FakeSongListSource.h"
#include "FoldersManagerDialog.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "SearchBar.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// The loop in main indexes these directly with i from 0 to 29, so the table must keep at least
// thirty entries. The one very long title shows how a row copes with text wider than its column.
const char* const kTitles[] = {
    "Morning Light", "Paper Boats", "Northern Line", "Slow River", "Glass Harbour",
    "Velvet Engine", "Static Bloom", "Lanterns", "The Long Way Home", "Copper Sky",
    "Quiet Storm", "Neon Orchard", "Falling Upward", "Saltwater", "Midnight Parade",
    "Ember", "Hollow Hills", "Satellite Heart", "Rust and Roses", "Little Thunder",
    "A Song for the Ones Who Stayed Up Until the Lights Went Out", "Drift", "Kites",
    "Open Road", "Winter Garden", "Blue Hour", "Tidal", "Sunday Static", "Foxglove",
    "Last Train"};
const char* const kArtists[] = {"The Lighthouse Keepers", "Mara Vell", "Orbit Club",
                                "Juniper & Stone", "Halcyon Days", "Tom Ashby Trio"};

// Both are set in main before the first save() and read there for the file name. ratio can only be
// read once the QApplication exists.
QString outputDir;
qreal ratio = 1.0;

// Showing the widget and running the pending events lets layout and queued updates finish before
// the grab, which would otherwise catch a half-arranged widget. A failed write is reported on
// stderr and the run goes on to the next picture.
void save(QWidget* widget, const QString& name)
{
    widget->show();
    QApplication::processEvents();
    const QPixmap shot = widget->grab();
    const QString suffix = ratio > 1.0 ? QStringLiteral("@%1x").arg(ratio) : QString();
    const QString path = QDir(outputDir).filePath(name + suffix + QStringLiteral(".png"));
    if (!shot.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s  %dx%d px (ratio %.1f)\n", qPrintable(path), shot.width(),
                    shot.height(), shot.devicePixelRatio());
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt reads the scaling attribute while the application object is constructed, so it has to be
    // set before that.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    MusicInfo::registerMetaTypes();
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: widget_snapshots OUTPUT_DIR\n");
        return 2;
    }
    // Made absolute here so that a later change of the working directory cannot redirect the
    // pictures.
    outputDir = QDir(app.arguments().at(1)).absolutePath();
    QDir().mkpath(outputDir);
    ratio = app.devicePixelRatio();
    WidgetWorkDir workDir;

    // The list takes ownership through the unique_ptr; the raw pointer is kept for adding songs
    // and emitting signals, and must not be deleted here.
    auto* source = new FakeSongListSource;
    MusicListContainer list{std::unique_ptr<SongListSource>(source)};
    for (int i = 0; i < 30; ++i) {
        // Stepping by 37 and 53 modulo 200 scatters the songs without randomness, so each run
        // gives the same pictures. For i = 2 the two values are 0.74 - 1 + 0.00246 = -0.25754 and
        // 1.06 - 1 - 0.000834 = 0.059166; the small terms add further decimals.
        MusicInfo* mi = source->addSong(QString::fromUtf8(kTitles[i]),
                                        QString::fromUtf8(kArtists[i % 6]),
                                        ((i * 37) % 200) / 100.0 - 1.0 + 0.00123 * i,
                                        ((i * 53) % 200) / 100.0 - 1.0 - 0.000417 * i, i + 1);
        // Lengths run from 150 to 353 seconds, so the tick at 83 seconds below falls inside any of
        // the songs.
        mi->setDuration(150.0 + 7 * i);
    }

    QWidget panel;
    panel.setObjectName(QStringLiteral("MainWindow"));
    panel.setStyleSheet(QStringLiteral("#MainWindow{\nbackground-color: rgb(208, 208, 208);\n}"));
    panel.resize(640, 560);
    auto* layout = new QVBoxLayout(&panel);
    layout->setSpacing(6);
    auto* search = new SearchBar(&panel);
    auto* table = new MusicInfoTable(list.getMusicList(), &panel);
    auto* controls = new MusicPlayerControls(&list, &panel);
    layout->addWidget(search);
    layout->addWidget(table);
    layout->addWidget(controls);
    // The table and the controls are attached before the source announces its songs, so both are
    // in place when that signal fires.
    list.addMusicLister(table);
    list.addMusicDisplayer(table);
    list.setMusicIterator(table);
    list.addMusicDisplayer(controls);
    QObject::connect(search, &QLineEdit::textEdited, &list, &MusicListContainer::updateFilder);
    emit source->newMusicsAvailable();

    // A song playing, one chosen in the plane, one selected.
    list.play(table->songAt(2));
    emit source->musicTick(83.0);
    table->selectMusic(table->songAt(5));
    save(&panel, QStringLiteral("panel"));
    save(table, QStringLiteral("songtable"));
    save(controls, QStringLiteral("playercontrols"));

    search->setText(QStringLiteral("the"));
    // QLineEdit::setText does not emit textEdited, which is reserved for typing, so the signal is
    // sent by hand to make the list filter.
    emit search->textEdited(search->text());
    save(search, QStringLiteral("searchbar"));
    save(&panel, QStringLiteral("panel_search"));
    search->clearText();

    DefinitionsDialog definitions;
    definitions.setPlaylistSize(20);
    definitions.setThreshold(0.35);
    save(&definitions, QStringLiteral("definitions"));

    FoldersManagerDialog folders({QStringLiteral("/home/user/Music"),
                                  QStringLiteral("/home/user/Music/Live recordings"),
                                  QStringLiteral("/media/archive/Vinyl rips/1970s")});
    save(&folders, QStringLiteral("folders"));

    AVEditDialog edit;
    edit.setArousal(0.3);
    edit.setValence(-0.2);
    save(&edit, QStringLiteral("avedit"));
    auto* arousal = edit.findChild<QDoubleSpinBox*>(QStringLiteral("arousaDoubleSpinBox"));
    // setValue would clamp the number to the spin box's range; setting the inner line edit's text
    // puts 1.5 there as it stands. OK is then clicked on that entry, and save() shows the dialog
    // again should the click have closed it.
    arousal->findChild<QLineEdit*>()->setText(QStringLiteral("1.5"));
    edit.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    save(&edit, QStringLiteral("avedit_refused"));

    // Deleted while the list and the source still exist. A deleted child leaves its parent, so
    // panel does not delete these two again.
    delete table;
    delete controls;
    return 0;
}
