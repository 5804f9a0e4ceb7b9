/*
 * Checks which songs a song list shows, and in which order, as the search text is edited. Each
 * test fills a SongListRig with songs, sends texts to the list's updateFilder() one after another
 * as a user's edits would arrive, and compares the titles in rig.shown(). The order of the edits
 * matters, since a text that extends the last one may narrow the current result while others have
 * to start again from the base list. That base is the library, or a playlist picked by closeness
 * to a point until a "*" returns to the library.
 */
#include "SongListRig.h"

#include <QtTest>

namespace {

// Empty parts are kept, so "rock|" means typing "rock" and then clearing the field. For the same
// reason an empty result must be written as QStringList(), as words("") would hold one empty
// string.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

// The search text: narrowing while typing on, rebuilding from the base list
// otherwise, the "*" rule, and its use on playlists.
class TestSongSearch : public QObject
{
    Q_OBJECT

    // Titles and artists chosen so that "ro", "rock" and "ana" each pick a different set.
    static void fill(SongListRig& rig)
    {
        rig.add(QStringLiteral("Rock Me"), QStringLiteral("Ana"), 0.1, 0.1);
        rig.add(QStringLiteral("Roses"), QStringLiteral("Bo"), 0.15, 0.1);
        rig.add(QStringLiteral("Ballad"), QStringLiteral("The Rockers"), 0.9, 0.9);
        // This song is expected in no result, although its artist matches "rock" and it lies
        // exactly on the point used for the playlists: a song titled "ND" is not listed.
        rig.add(QStringLiteral("ND"), QStringLiteral("Rock"), 0.1, 0.1);
        rig.add(QStringLiteral("Paper Roll"), QStringLiteral("Cy"), 0.12, 0.12);
        rig.add(QStringLiteral("Quiet"), QStringLiteral("Dee"), -0.5, -0.5);
        rig.announce();
    }

private slots:
    void edits_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("expected");

        const QStringList rock = words("Rock Me|Ballad");
        const QStringList ro = words("Rock Me|Roses|Ballad|Paper Roll");
        const QStringList library = words("Rock Me|Roses|Ballad|Paper Roll|Quiet");
        QTest::newRow("typing narrows") << words("r|ro|roc|rock") << rock;
        QTest::newRow("deleting widens") << words("ro|roc|rock|roc|ro") << ro;
        // "rck" matches nothing, and "rock" is longer but does not begin with it. Narrowing the
        // empty result would show nothing, so the list has to be rebuilt.
        QTest::newRow("corrected misspelling") << words("rc|rck|rock") << rock;
        QTest::newRow("paste over a selection") << words("r|ro|ros|rock") << rock;
        QTest::newRow("longer paste over a selection") << words("ros|rock me") << words("Rock Me");
        QTest::newRow("two words typed")
            << words("rock|rock |rock a|rock an|rock ana") << words("Rock Me");
        QTest::newRow("two words by deleting") << words("rock anax|rock ana") << words("Rock Me");
        // "a bc" matches nothing, so "a b" must widen again. Only Ballad by The Rockers has both
        // an "a" and a "b" in its title and artist.
        QTest::newRow("two words, last letter deleted") << words("a bc|a b") << words("Ballad");
        // The words may be spread over the fields: "me" is in the title, "ana" is the artist.
        QTest::newRow("words in title and artist apart") << words("me ana") << words("Rock Me");
        QTest::newRow("words in artist only") << words("rockers the") << words("Ballad");
        QTest::newRow("case ignored") << words("ROCK") << rock;
        QTest::newRow("repeated blanks") << words("rock  ") << rock;
        QTest::newRow("leading blank") << words(" rock") << rock;
        QTest::newRow("emptied text") << words("rock|") << library;
        QTest::newRow("no match") << words("zz") << QStringList();
        QTest::newRow("widening from no match") << words("zz|z|") << library;
        QTest::newRow("star alone") << words("*") << library;
        // A star standing alone as a word sets no condition, so only "rock" counts. Glued to a
        // word, as in the next row, it is ordinary text and matches nothing.
        QTest::newRow("star, then words") << words("*|* |* rock") << rock;
        QTest::newRow("star glued to a word") << words("*rock") << QStringList();
    }

    void edits()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, expected);
        SongListRig rig;
        fill(rig);
        for (const QString& text : edits)
            rig.list.updateFilder(text);
        // Only the result of the last edit is compared; the earlier ones matter through the state
        // they leave behind.
        QCOMPARE(rig.shown(), expected);
        QVERIFY(!rig.view.sorts.contains(false));
    }

    // The same text reached by typing and by deleting shows the same songs.
    void twoWordSearchNeedsBothWords()
    {
        SongListRig typed;
        typed.add(QStringLiteral("Abc"), QStringLiteral("Bee"));
        typed.add(QStringLiteral("Axe"), QStringLiteral("Cy"));
        typed.add(QStringLiteral("Bard"), QStringLiteral("Dee"));
        typed.announce();
        for (const char* text : {"a", "a ", "a b"})
            typed.list.updateFilder(QString::fromUtf8(text));
        // Axe by Cy matches "a" and "a " but has no "b", so it must drop out when the second word
        // begins.
        QCOMPARE(typed.shown(), words("Abc|Bard"));

        typed.list.updateFilder(QStringLiteral("a bc"));
        QCOMPARE(typed.shown(), words("Abc"));
        // Bard has no "bc" and was dropped by the edit before. It must return when the "c" is
        // deleted.
        typed.list.updateFilder(QStringLiteral("a b"));
        QCOMPARE(typed.shown(), words("Abc|Bard"));
    }

    void searchAppliesToThePlaylist()
    {
        SongListRig rig;
        fill(rig);
        rig.list.filterByProximityToPoint(0.1, 0.1);
        // Nearest first: Rock Me lies on the point, Paper Roll about 0.03 away and Roses 0.05. The
        // library order would put Roses second, so the order also shows that the playlist is the
        // base.
        QCOMPARE(rig.shown(), words("Rock Me|Paper Roll|Roses"));

        rig.list.updateFilder(QStringLiteral("ro"));
        QCOMPARE(rig.shown(), words("Rock Me|Paper Roll|Roses"));
        rig.list.updateFilder(QStringLiteral("roc"));
        QCOMPARE(rig.shown(), words("Rock Me"));
        // Ballad matches "ro" too, but is not in the playlist.
        rig.list.updateFilder(QStringLiteral("ro"));
        QCOMPARE(rig.shown(), words("Rock Me|Paper Roll|Roses"));
        rig.list.updateFilder(QString());
        QCOMPARE(rig.shown(), words("Rock Me|Paper Roll|Roses"));
    }

    void storedSearchAppliesToANewPlaylist()
    {
        SongListRig rig;
        fill(rig);
        rig.list.updateFilder(QStringLiteral("roc"));
        rig.list.filterByProximityToPoint(0.1, 0.1);
        QCOMPARE(rig.shown(), words("Rock Me"));
        // Widening brings back Paper Roll and Roses, so the whole playlist was kept as the base
        // and not just the part that matched "roc".
        rig.list.updateFilder(QStringLiteral("ro"));
        QCOMPARE(rig.shown(), words("Rock Me|Paper Roll|Roses"));
    }

    void starLeavesThePlaylist()
    {
        SongListRig rig;
        fill(rig);
        rig.list.filterByProximityToPoint(0.1, 0.1);
        rig.list.updateFilder(QStringLiteral("*"));
        QCOMPARE(rig.shown(), words("Rock Me|Roses|Ballad|Paper Roll|Quiet"));
        // The library stays the base once the star is deleted.
        rig.list.updateFilder(QString());
        QCOMPARE(rig.shown(), words("Rock Me|Roses|Ballad|Paper Roll|Quiet"));
        // Ballad was not in the playlist, so finding it shows that the search now runs on the
        // library.
        rig.list.updateFilder(QStringLiteral("ball"));
        QCOMPARE(rig.shown(), words("Ballad"));
    }

    void storedStarReplacesANewPlaylist()
    {
        SongListRig rig;
        fill(rig);
        rig.list.updateFilder(QStringLiteral("*"));
        rig.list.filterByProximityToPoint(0.1, 0.1);
        QCOMPARE(rig.shown(), words("Rock Me|Roses|Ballad|Paper Roll|Quiet"));
        // Without the star this point would pick Ballad, which lies exactly on it. The stored star
        // overrides both ways of making a playlist.
        rig.list.filterByProximityToPointList({QPointF(0.9, 0.9)});
        QCOMPARE(rig.shown(), words("Rock Me|Roses|Ballad|Paper Roll|Quiet"));
    }

    void everyEditReachesTheViews()
    {
        SongListRig rig;
        fill(rig);
        // Taken after filling, so updates caused by the setup are not counted.
        const int before = rig.view.updates();
        for (const char* text : {"r", "ro", "r", ""})
            rig.list.updateFilder(QString::fromUtf8(text));
        // One update per edit, even where the songs stay the same: "r" and "ro" both match the
        // same four.
        QCOMPARE(rig.view.updates(), before + 4);
    }
};

QTEST_GUILESS_MAIN(TestSongSearch)
#include "tst_songsearch.moc"
