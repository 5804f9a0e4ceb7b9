/*
 * Writes song values as tab-separated lines and reads them back, all or nothing in both
 * directions. The field order in write() and in parse() must stay the same.
 */
#include "SongValuesFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>

namespace {

QString number(double v)
{
    // 17 significant digits are enough for any double to survive the trip through text.
    return QString::number(v, 'g', 17);
}

bool parse(const QString& line, SongValues* values)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 5)
        return false;
    bool ok = false;
    values->id = fields[0].toInt(&ok);
    if (!ok || values->id < 0)
        return false;
    // In the order write() puts them after the id.
    double* numbers[] = {&values->predictedArousal, &values->arousal, &values->predictedValence,
                         &values->valence};
    for (int i = 0; i < 4; ++i) {
        *numbers[i] = fields[i + 1].toDouble(&ok);
        if (!ok || !std::isfinite(*numbers[i]))
            return false;
    }
    return true;
}

} // namespace

bool SongValuesFile::write(const QString& path, const QList<SongValues>& values)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    for (const SongValues& v : values)
        out << v.id << '\t' << number(v.predictedArousal) << '\t' << number(v.arousal) << '\t'
            << number(v.predictedValence) << '\t' << number(v.valence) << '\n';
    // The stream buffers its text, so it must be flushed before its status is checked and the file
    // committed; without a commit, QSaveFile drops the temporary file.
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool SongValuesFile::read(const QString& path, QList<SongValues>* values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Collected apart, so that a bad line halfway leaves the caller's list alone.
    QList<SongValues> read;
    // QString::toDouble reads "C" numbers whatever the locale.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The newline that ends the last line leaves an empty piece; an empty file therefore reads
        // as an empty list, with success.
        if (line.isEmpty())
            continue;
        SongValues v;
        if (!parse(QString::fromLatin1(line), &v))
            return false;
        read << v;
    }
    *values = read;
    return true;
}
