/*
 * Looks at child processes through Linux's /proc, where each numeric folder is a process.
 * curvewrightChildren() filters those folders by parent and name with readStat(), and job() passes
 * straight on to the application's own formatter.
 */
#include "TrackingFixture.h"

#include "AudioFixtures.h"
#include "MoodExtractor.h"
#include "TrackingJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <unistd.h>

using namespace AudioFixtures;

namespace {

// "pid (name) state ppid ...": the name may hold blanks, so split after ')'.
bool readStat(qint64 pid, QString* name, char* state, qint64* parent)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int open = text.indexOf('(');
    // The last ')' ends the name, since the name itself may contain one.
    const int close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    // Skips ") ", so "12 (a b) S 7" leaves "S" and "7": state first, then parent.
    const QList<QByteArray> rest = text.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest.at(0).isEmpty())
        return false;
    *name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
    *state = rest.at(0).at(0);
    *parent = rest.at(1).toLongLong();
    return true;
}

} // namespace

namespace TrackingFixture {

QString job(const QString& path, double seconds, int id)
{
    return TrackingJob::format(path, seconds, id);
}

QList<qint64> curvewrightChildren()
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QString name;
        char state = 0;
        qint64 parent = 0;
        // A process that ends between the listing and this read fails in readStat() and is passed
        // over. The state is not tested, which is why zombies count.
        if (number && readStat(pid, &name, &state, &parent) && parent == ::getpid() &&
            name == QLatin1String("Curvewright"))
            found << pid;
    }
    return found;
}

bool isGone(qint64 pid)
{
    // The entry of an ended process stays until its parent has waited for it.
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace TrackingFixture
