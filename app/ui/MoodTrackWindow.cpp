#include "MoodTrackWindow.h"

#include "MusicInfo.h"

#include <QFile>
#include <QPixmap>

namespace {

const char kDefaultImage[] = "resources/moodtrack/default.PNG";

} // namespace

MoodTrackWindow::MoodTrackWindow(const MusicInfo* mi, QWidget* owner)
    : QLabel(owner, Qt::Window), path(imagePathFor(mi))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Otherwise closing the main window (or SIGTERM) would leave the program
    // running behind an open tracking window, with its generator already gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(mi ? mi->title() : QStringLiteral("Mood tracking"));
    setPixmap(QPixmap(path));
}

QString MoodTrackWindow::imagePathFor(const MusicInfo* mi)
{
    if (mi) {
        const QString own =
            QStringLiteral("resources/moodtrack/") + QString::number(mi->id()) + QStringLiteral(".PNG");
        if (QFile::exists(own))
            return own;
    }
    return QString::fromLatin1(kDefaultImage);
}
