#include "SongSearch.h"

namespace {

const QString kAllSongs = QStringLiteral("*");

} // namespace

SongSearch::SongSearch(const QString& text)
{
    // Blank-separated; the empty words of repeated blanks ask for nothing.
    QStringList words = text.split(QLatin1Char(' '));
    m_libraryWide = words.first() == kAllSongs;
    if (m_libraryWide)
        words.removeFirst();
    words.removeAll(QString());
    m_words = words;
}

MusicInfoList SongSearch::filter(const MusicInfoList& songs) const
{
    MusicInfoList kept;
    for (MusicInfo* song : songs) {
        if (matches(song))
            kept.append(song);
    }
    return kept;
}

bool SongSearch::matches(const MusicInfo* song) const
{
    const QString title = song->title();
    const QString artist = song->artist();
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
