/*
 * Condenses per-window mood values into runs of equal quadrant and keeps them in a small text file
 * per id. fromWindows() builds the summary, the caller fills in the two image columns, and write()
 * stores what format() produces. read() goes the other way through parse(), which accepts only a
 * complete and consistent file. format() and parse() must change together, along with the number
 * in the format line.
 */
#include "TrackingSummary.h"

#include "QsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <cmath>

const char* const TrackingSummary::kFormatLine = "affectune-moodtrack 1";

namespace {

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// A finite number in C notation, the whole field.
bool toNumber(const QByteArray& field, double& value)
{
    bool ok = false;
    value = field.toDouble(&ok);
    return ok && std::isfinite(value);
}

// A whole number from 0 to `most`, digits only.
bool toCount(const QByteArray& field, int& value, int most)
{
    bool ok = false;
    value = field.toInt(&ok);
    // toInt accepts a sign, and "-0" would pass the range test as 0, so signs are refused
    // separately.
    return ok && value >= 0 && value <= most && !field.startsWith('+') && !field.startsWith('-');
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The fields of "<key> <values...>" when the line has that key and count.
bool fields(const QByteArray& line, const char* key, int values, QList<QByteArray>& out)
{
    // Two spaces in a row give an empty field, so the count no longer fits and the line is
    // refused.
    out = line.split(' ');
    if (out.size() != values + 1 || out.first() != key)
        return false;
    out.removeFirst();
    return true;
}

bool parseStretch(const QByteArray& line, double previousEnd, TrackingSummary::Stretch& s)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.size() != 5 || !toNumber(f[0], s.start) || !toNumber(f[1], s.end) ||
        !toCount(f[2], s.quadrant, 4) || !toNumber(f[3], s.arousal) || !toNumber(f[4], s.valence))
        return false;
    // Gaps between stretches are allowed, overlaps are not. The first stretch is compared with 0,
    // which rules out a negative start. toCount lets a quadrant of 0 through, hence the last test.
    return s.start >= previousEnd && s.end > s.start && s.end <= TrackingSummary::kMaxSeconds &&
           s.quadrant >= 1;
}

} // namespace

// While a run is open its arousal and valence hold sums, which become means when it closes.
// Quadrants 1, 1, 2 with arousal 0.2, 0.4, -0.6 give two stretches with means 0.3 and -0.6, and a
// meanArousal of 0. Windows must come in time order, and one that starts a new quadrant must not
// begin before the previous window ends, or parse() refuses the written file. The columns stay 0
// here and must be set before writing, because parse() wants the end column right of the start.
TrackingSummary TrackingSummary::fromWindows(const std::vector<double>& starts,
                                             const std::vector<double>& ends,
                                             const std::vector<std::int8_t>& quadrants,
                                             const QVector<double>& arousal,
                                             const QVector<double>& valence)
{
    TrackingSummary summary;
    const std::size_t n = starts.size();
    if (n == 0 || ends.size() != n || quadrants.size() != n || std::size_t(arousal.size()) != n ||
        std::size_t(valence.size()) != n)
        return summary;
    summary.windows = int(n);
    int runLength = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int i = int(k);
        summary.meanArousal += arousal[i];
        summary.meanValence += valence[i];
        // runLength is 0 only for the first window, and testing it first keeps last() from being
        // called on an empty list.
        if (runLength == 0 || summary.stretches.last().quadrant != quadrants[k]) {
            if (runLength > 0) {
                summary.stretches.last().arousal /= runLength;
                summary.stretches.last().valence /= runLength;
            }
            summary.stretches.append({starts[k], ends[k], quadrants[k], 0.0, 0.0});
            runLength = 0;
        }
        Stretch& run = summary.stretches.last();
        run.end = ends[k];
        run.arousal += arousal[i];
        run.valence += valence[i];
        ++runLength;
    }
    // No change of quadrant follows the last run, so it is closed here. n is at least 1, so a run
    // exists and runLength is not 0.
    summary.stretches.last().arousal /= runLength;
    summary.stretches.last().valence /= runLength;
    summary.meanArousal /= double(n);
    summary.meanValence /= double(n);
    return summary;
}

QByteArray TrackingSummary::format() const
{
    QByteArray text = QByteArray(kFormatLine) + '\n';
    text += "windows " + QByteArray::number(windows) + ' ' + number(meanArousal) + ' ' +
            number(meanValence) + '\n';
    text +=
        "columns " + QByteArray::number(startColumn) + ' ' + QByteArray::number(endColumn) + '\n';
    text += "stretches " + QByteArray::number(stretches.size()) + '\n';
    for (const Stretch& s : stretches)
        text += number(s.start) + ' ' + number(s.end) + ' ' + QByteArray::number(s.quadrant) + ' ' +
                number(s.arousal) + ' ' + number(s.valence) + '\n';
    return text;
}

bool TrackingSummary::parse(const QByteArray& text, TrackingSummary& out, QString* error)
{
    if (!text.endsWith('\n'))
        return fail(error, QStringLiteral("the last line is cut short"));
    // The final line feed is dropped first, otherwise split would add an empty line and upset the
    // count below.
    QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.first() != kFormatLine)
        return fail(error,
                    QStringLiteral("not of the layout \"%1\"").arg(QLatin1String(kFormatLine)));
    // The lines before the first stretch.
    const int head = 4;
    // Filled in place of out, which is assigned only once every line has passed.
    TrackingSummary read;
    QList<QByteArray> f;
    if (lines.size() < 2 || !fields(lines[1], "windows", 3, f) ||
        !toCount(f[0], read.windows, kMaxWindows) || read.windows == 0 ||
        !toNumber(f[1], read.meanArousal) || !toNumber(f[2], read.meanValence))
        return fail(error, QStringLiteral("no valid windows line"));
    if (lines.size() < 3 || !fields(lines[2], "columns", 2, f) ||
        !toCount(f[0], read.startColumn, kMaxColumn) ||
        !toCount(f[1], read.endColumn, kMaxColumn) || read.endColumn <= read.startColumn)
        return fail(error, QStringLiteral("no valid columns line"));
    int count = 0;
    // A stretch covers at least one window, so there cannot be more stretches than windows.
    if (lines.size() < head || !fields(lines[3], "stretches", 1, f) ||
        !toCount(f[0], count, read.windows) || count == 0)
        return fail(error, QStringLiteral("no valid stretches line"));
    // This equality keeps lines[head + k] in range in the loop: 2 announced stretches need exactly
    // 6 lines.
    if (lines.size() - head != count)
        return fail(error, QStringLiteral("%1 stretches announced, %2 lines follow")
                               .arg(count)
                               .arg(lines.size() - head));
    double previousEnd = 0.0;
    for (int k = 0; k < count; ++k) {
        Stretch s;
        if (!parseStretch(lines[head + k], previousEnd, s))
            return fail(error,
                        QStringLiteral("stretch %1 is malformed or out of order").arg(k + 1));
        previousEnd = s.end;
        read.stretches.append(s);
    }
    out = read;
    return true;
}

QString TrackingSummary::filePath(int id)
{
    return QStringLiteral("./resources/moodtrack/") + QString::number(id) + QStringLiteral(".txt");
}

bool TrackingSummary::write(int id) const
{
    const QString path = filePath(id);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    const QByteArray text = format();
    // The permissions are narrowed before any content is written. QSaveFile replaces the target
    // only in commit(), so a failure at an earlier step leaves an existing file as it was. A
    // folder that could not be made shows up here as a failed open.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(text) != text.size() || !file.commit()) {
        LOG_ERROR() << "[TrackingSummary::write] Could not write " << path << file.errorString();
        return false;
    }
    return true;
}

bool TrackingSummary::read(int id, TrackingSummary& out)
{
    QFile file(filePath(id));
    if (!file.exists())
        return false;
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        LOG_WARN() << "[TrackingSummary::read] Cannot read " << file.fileName()
                   << (file.size() > kMaxFileBytes ? QStringLiteral("(too large)")
                                                   : file.errorString());
        return false;
    }
    QString why;
    // The file may grow after the size check, so the read has a bound of its own.
    if (!parse(file.read(kMaxFileBytes + 1), out, &why)) {
        LOG_WARN() << "[TrackingSummary::read] Ignoring " << file.fileName() << ": " << why;
        return false;
    }
    return true;
}
