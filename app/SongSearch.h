#pragma once

#include "MusicInfo.h"

#include <QString>
#include <QStringList>

// One search text of the search bar: its words, each of which a song must
// contain (ignoring case) in its title or its artist. A first word of exactly
// "*" asks for the whole library as the base of the search.
class SongSearch
{
public:
    explicit SongSearch(const QString& text);

    // True when the first word is exactly "*".
    bool isLibraryWide() const { return m_libraryWide; }
    // The songs of `songs` that match every word, in their order.
    MusicInfoList filter(const MusicInfoList& songs) const;
    bool matches(const MusicInfo* song) const;

    // True when `text` is `previous` with more typed at its end, so the songs
    // shown for `previous` hold every song that matches `text`.
    static bool extends(const QString& text, const QString& previous);

private:
    QStringList m_words;
    bool m_libraryWide = false;
};
