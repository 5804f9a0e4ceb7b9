#include "MoodTrackWindow.h"

#include "MusicInfo.h"

#include <QFile>
#include <QPixmap>

namespace {

const char kDefaultImage[] = "resources/moodtrack/default.PNG";

} // namespace

MoodTrackWindow::MoodTrackWindow(const MusicInfo* mi) : QLabel(nullptr), path(imagePathFor(mi))
{
    setAttribute(Qt::WA_DeleteOnClose);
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
