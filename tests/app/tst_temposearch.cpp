/*
 * Types search texts into a song list and compares the titles left on show, and the status
 * message, with what a table of cases expects. Every case gets a new list with the same five
 * songs, so nothing carries over. The texts of a case go in one after the other, as typing would
 * send them, and the checks look at the state after the last.
 */
#include "SongListRig.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Empty parts are kept: "bpm<90|" gives two texts, the second one empty, which stands for clearing
// the search bar. For the same reason an empty string would give a list with one empty title, so
// cases that expect no songs use QStringList() instead.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

// The search bar's tempo terms beside its words, through the song list:
// bpm>N, bpm<N, bpm:N-M and bpm:N on the whole beats per minute the table
// shows, terms that are not terms, songs of unknown tempo, and the text read
// as plain words while the tempo is not shown.
class TestTempoSearch : public QObject
{
    Q_OBJECT

    // 119.6 is shown, and searched, as 120.
    static void fill(SongListRig& rig)
    {
        rig.add(QStringLiteral("Slow Rock"), QStringLiteral("Ana"))->setTempo(60.2);
        rig.add(QStringLiteral("Mid Rock"), QStringLiteral("Bo"))->setTempo(95.0);
        rig.add(QStringLiteral("Fast Pop"), QStringLiteral("Cy"))->setTempo(119.6);
        // Has no tempo, but a term's text in its title. That tells the two readings apart: bpm>100
        // finds this song when read as a word and leaves it out when read as a tempo.
        rig.add(QStringLiteral("Club bpm>100 Mix"), QStringLiteral("Dee"));
        rig.add(QStringLiteral("bpm Counter"), QStringLiteral("Eve"))->setTempo(140.0);
        rig.announce();
    }

private slots:
    void terms_data()
    {
        QTest::addColumn<bool>("tempoShown");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("error");

        const QStringList all = words("Slow Rock|Mid Rock|Fast Pop|Club bpm>100 Mix|bpm Counter");
        QTest::newRow("above") << true << words("bpm>100") << words("Fast Pop|bpm Counter")
                               << false;
        QTest::newRow("above is strict")
            << true << words("bpm>95") << words("Fast Pop|bpm Counter") << false;
        QTest::newRow("below") << true << words("bpm<90") << words("Slow Rock") << false;
        QTest::newRow("below is strict") << true << words("bpm<60") << QStringList() << false;
        QTest::newRow("range, both ends in")
            << true << words("bpm:95-120") << words("Mid Rock|Fast Pop") << false;
        // 119.6 is found as 120; compared exactly, it would not match.
        QTest::newRow("one tempo") << true << words("bpm:120") << words("Fast Pop") << false;
        QTest::newRow("shown value, not the exact one")
            << true << words("bpm>119.5") << words("Fast Pop|bpm Counter") << false;
        QTest::newRow("any case") << true << words("BPM<100") << words("Slow Rock|Mid Rock")
                                  << false;
        QTest::newRow("two terms")
            << true << words("bpm>50 bpm<100") << words("Slow Rock|Mid Rock") << false;
        QTest::newRow("term and word")
            << true << words("rock bpm>90") << words("Mid Rock") << false;
        QTest::newRow("word and term, any order")
            << true << words("bpm:50-100 slow") << words("Slow Rock") << false;
        QTest::newRow("term and a word nothing has")
            << true << words("bpm>50 zz") << QStringList() << false;
        QTest::newRow("unknown tempo matches no term")
            << true << words("bpm>0") << words("Slow Rock|Mid Rock|Fast Pop|bpm Counter") << false;
        QTest::newRow("bpm alone is a word")
            << true << words("bpm") << words("Club bpm>100 Mix|bpm Counter") << false;
        QTest::newRow("star and a term")
            << true << words("* bpm<70") << words("Slow Rock") << false;
        // The longer text finds more than the shorter one: nothing is below 9, but 60 is below 90.
        // A search that went on from the songs still on show would miss it.
        QTest::newRow("typing on widens a bound")
            << true << words("bpm<9|bpm<90") << words("Slow Rock") << false;
        QTest::newRow("one bad term after another")
            << true << words("bpm>abc|bpm>") << QStringList() << true;
        QTest::newRow("bad term deleted")
            << true << words("rock bpm>x|rock ") << words("Slow Rock|Mid Rock") << false;
        // 100-1 and 100-13 are reversed ranges on the way to a good one; once 100-130 is complete,
        // 120 is inside and 140 is not.
        QTest::newRow("typing a range")
            << true << words("bpm:|bpm:1|bpm:10|bpm:100-|bpm:100-1|bpm:100-13|bpm:100-130")
            << words("Fast Pop") << false;
        QTest::newRow("term deleted")
            << true << words("rock bpm>90|rock ") << words("Slow Rock|Mid Rock") << false;
        QTest::newRow("not a number") << true << words("bpm>abc") << QStringList() << true;
        QTest::newRow("no number") << true << words("bpm<") << QStringList() << true;
        QTest::newRow("reversed range") << true << words("bpm:130-100") << QStringList() << true;
        QTest::newRow("comma decimals") << true << words("bpm>99,5") << QStringList() << true;
        QTest::newRow("negative") << true << words("bpm>-5") << QStringList() << true;
        // The word alone would find two songs, but a bad term empties the list instead of being
        // skipped.
        QTest::newRow("bad term beside words")
            << true << words("rock bpm:abc") << QStringList() << true;
        QTest::newRow("off: a term is a word")
            << false << words("bpm>100") << words("Club bpm>100 Mix") << false;
        QTest::newRow("off: bad term is a word")
            << false << words("bpm>abc") << QStringList() << false;
        QTest::newRow("off: words as before")
            << false << words("rock") << words("Slow Rock|Mid Rock") << false;
        QTest::newRow("off: emptied") << false << words("bpm<90|") << all << false;
    }

    void terms()
    {
        QFETCH(bool, tempoShown);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, expected);
        QFETCH(bool, error);
        SongListRig rig;
        fill(rig);
        rig.list.setTempoShown(tempoShown);
        // Made after setTempoShown(), so that a note sent by the switch is not counted.
        QSignalSpy notes(&rig.list, &MusicListContainer::statusMessage);
        int before = 0;
        for (const QString& text : edits) {
            // After the loop this holds the count from just before the last edit, so a larger
            // count means that the last edit sent a note.
            before = notes.size();
            rig.list.updateFilder(text);
        }
        QCOMPARE(rig.shown(), expected);
        // The last edit's note: a bad term is named, with what a good one
        // looks like; a note shown before is taken away by a good search.
        const QString note = notes.size() > before ? notes.last().first().toString() : QString();
        QCOMPARE(!note.isEmpty(), error);
        if (error) {
            // Takes the last word of the text, so a case with an error must end in its bad term,
            // as "rock bpm:abc" does.
            QVERIFY2(note.contains(edits.last().split(QLatin1Char(' ')).last()), qPrintable(note));
            QVERIFY(note.contains(QLatin1String("bpm:100-130")));
        } else if (!notes.isEmpty()) {
            // In "bad term deleted" the first edit sends a note, so the second must send an empty
            // one to clear it.
            QCOMPARE(notes.last().first().toString(), QString());
        }
    }

    // Turning the tempo on or off reads the text on show anew.
    void switchingRereadsTheSearch()
    {
        SongListRig rig;
        fill(rig);
        rig.list.updateFilder(QStringLiteral("bpm>100"));
        QCOMPARE(rig.shown(), words("Club bpm>100 Mix"));
        rig.list.setTempoShown(true);
        // updateFilder() is not called again; the switch itself has to apply the text already
        // entered.
        QCOMPARE(rig.shown(), words("Fast Pop|bpm Counter"));
        rig.list.setTempoShown(false);
        QCOMPARE(rig.shown(), words("Club bpm>100 Mix"));
    }
};

QTEST_GUILESS_MAIN(TestTempoSearch)
#include "tst_temposearch.moc"
