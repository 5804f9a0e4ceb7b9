/*
 * Parses a search text once, in the constructor, into plain words and tempo ranges, then tests
 * songs against both. A tempo term that cannot be read sets an error, and from then on filter()
 * and matches() accept no song. All conditions must hold together, so each further word or range
 * can only narrow the result.
 */
#include "SongSearch.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QString kAllSongs = QStringLiteral("*");

// A plain decimal number with a dot: what a user types for beats per minute.
bool readNumber(const QString& text, double* value)
{
    // Takes "120" and "99.5" but not "-5", ".5", "1e3" or "12345"; as no sign is allowed, a "-"
    // can separate two bounds.
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}(\\.\\d+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    // QString::toDouble reads the C locale's dot whatever the user's locale.
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

} // namespace

SongSearch::SongSearch(const QString& text, bool tempoTerms)
{
    // Blank-separated; the empty words of repeated blanks ask for nothing.
    QStringList words = text.split(QLatin1Char(' '));
    // split keeps empty parts, so even an empty text has a first word. A leading blank makes that
    // word empty, and the "*" after it is then searched for like any other word.
    m_libraryWide = words.first() == kAllSongs;
    if (m_libraryWide)
        words.removeFirst();
    words.removeAll(QString());
    for (const QString& word : qAsConst(words)) {
        if (tempoTerms && isTempoTerm(word)) {
            // readTempoTerm runs first in the condition, so good terms after a bad one are still
            // stored, while the error keeps naming the first bad one.
            if (!readTempoTerm(word) && m_error.isEmpty())
                m_error = QStringLiteral("\"%1\" is not a tempo search: write bpm>120, bpm<90 or "
                                         "bpm:100-130 (lowest first).")
                              .arg(word);
        } else {
            m_words.append(word);
        }
    }
}

bool SongSearch::isTempoTerm(const QString& word)
{
    // The length check guards at(3). A bare "bpm" is thus an ordinary word, while "bpm>" is a
    // tempo term, one with no number.
    return word.size() >= 4 && word.startsWith(QLatin1String("bpm"), Qt::CaseInsensitive) &&
           QStringLiteral("<>:").contains(word.at(3));
}

bool SongSearch::readTempoTerm(const QString& word)
{
    const QChar kind = word.at(3);
    const QString rest = word.mid(4);
    TempoRange range;
    double value = 0.0;
    if (kind == QLatin1Char('>') || kind == QLatin1Char('<')) {
        if (!readNumber(rest, &value))
            return false;
        const double infinity = std::numeric_limits<double>::infinity();
        range = kind == QLatin1Char('>') ? TempoRange{value, infinity, false, false}
                                         : TempoRange{-infinity, value, false, false};
    } else {
        // "100-130" gives two bounds and "120" one, used as both ends; "100-" fails on its empty
        // second part and "1-2-3" on having three.
        const QStringList bounds = rest.split(QLatin1Char('-'));
        double high = 0.0;
        if (bounds.size() == 1 && readNumber(bounds[0], &value))
            range = {value, value, true, true};
        else if (bounds.size() == 2 && readNumber(bounds[0], &value) &&
                 readNumber(bounds[1], &high) && value <= high)
            range = {value, high, true, true};
        else
            return false;
    }
    m_ranges.append(range);
    return true;
}

bool SongSearch::TempoRange::contains(double bpm) const
{
    return (lowIncluded ? bpm >= low : bpm > low) && (highIncluded ? bpm <= high : bpm < high);
}

MusicInfoList SongSearch::filter(const MusicInfoList& songs) const
{
    MusicInfoList kept;
    if (!m_error.isEmpty())
        return kept;
    for (MusicInfo* song : songs) {
        if (matches(song))
            kept.append(song);
    }
    return kept;
}

bool SongSearch::matches(const MusicInfo* song) const
{
    if (!m_error.isEmpty())
        return false;
    // Unknown tempo rules a song out only when the search has a range.
    if (!m_ranges.isEmpty()) {
        if (!song->hasTempo())
            return false;
        // The whole number the table shows, so what is seen is what matches.
        const double shown = std::round(song->tempo());
        // Ranges add up: bpm>100 with bpm<120 leaves 101 to 119. A tempo of 120.4 counts as 120
        // and fails bpm>120, while 120.5 counts as 121 and passes.
        for (const TempoRange& range : m_ranges)
            if (!range.contains(shown))
                return false;
    }
    const QString title = song->title();
    const QString artist = song->artist();
    // Each word may be found in either field, so one can match the title and the next the artist;
    // with no words, every song that got here matches.
    for (const QString& word : m_words) {
        if (!title.contains(word, Qt::CaseInsensitive) &&
            !artist.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool SongSearch::extends(const QString& text, const QString& previous)
{
    return text.size() > previous.size() && text.startsWith(previous);
}
