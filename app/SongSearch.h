#pragma once

#include "MusicInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// One search text of the search bar: its words, each of which a song must
// contain (ignoring case) in its title or its artist. A first word of exactly
// "*" asks for the whole library as the base of the search.
//
// With tempo terms on, a word that begins with "bpm>", "bpm<" or "bpm:"
// (any case) is a tempo term instead: bpm>120 and bpm<90 bound the tempo
// strictly, bpm:100-130 takes 100 to 130 inclusive and bpm:120 just 120, all
// on the whole beats per minute the song table shows. A song of unknown tempo
// matches no tempo term. A term that does not read as one (bpm>abc,
// bpm:130-100) matches no song, and error() says why.
class SongSearch
{
public:
    explicit SongSearch(const QString& text, bool tempoTerms = false);

    // True when the first word is exactly "*".
    bool isLibraryWide() const { return m_libraryWide; }
    // The songs of `songs` that match every word and term, in their order.
    MusicInfoList filter(const MusicInfoList& songs) const;
    bool matches(const MusicInfo* song) const;
    // Whether the text holds a tempo term, well formed or not.
    bool hasTempoTerms() const { return !m_ranges.isEmpty() || !m_error.isEmpty(); }
    // What is wrong with the first term that is not one; empty when none is.
    QString error() const { return m_error; }

    // True when `text` is `previous` with more typed at its end, so the songs
    // shown for `previous` hold every song that matches `text`.
    static bool extends(const QString& text, const QString& previous);

private:
    struct TempoRange
    {
        double low = 0.0;
        double high = 0.0;
        bool lowIncluded = true;
        bool highIncluded = true;
        bool contains(double bpm) const;
    };
    static bool isTempoTerm(const QString& word);
    bool readTempoTerm(const QString& word);

    QStringList m_words;
    QList<TempoRange> m_ranges;
    QString m_error;
    bool m_libraryWide = false;
};
