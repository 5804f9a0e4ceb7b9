/*
 * Exercises storing, updating, deleting and reading back songs through SQLiteDAOMusicInfo, with a
 * new DatabaseFixture for each test run. A test usually builds a record with song(), passes it to
 * add(), which writes it through the DAO and keeps it alive, and then reads it back with readAll()
 * or getSong(). Row counts and name tables are queried through DatabaseFixture instead, so
 * leftover rows show up even where the DAO would not return them. The failure tests use triggers
 * and a deferred foreign key to refuse an insert or a commit, and expect the tables as they were
 * before. Ids are compared as literal numbers counted from 0, so the order of the adds in a test
 * matters.
 */
#include "DatabaseFixture.h"
#include "SQLiteDAOMusicInfo.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <map>
#include <memory>

namespace {

using Songs = std::map<int, std::unique_ptr<MusicInfo>>;

// The caller owns the returned record. Its id starts at -1, which the DAO replaces when the song
// is stored, so a record still at -1 afterwards was not added.
MusicInfo* song(const QString& fileName, const QString& artist = QStringLiteral("Artist"),
                const QString& genre = QStringLiteral("Rock"))
{
    auto* mi = new MusicInfo(-1, artist, QStringLiteral("Title"), QStringLiteral("Album"),
                             QStringLiteral("2001"), genre, fileName, 200.0, 0.25, -0.5);
    // Predicted and current values start out equal, so a test that has to tell the two apart must
    // change one of them first.
    mi->setPredictedArousal(0.25);
    mi->setPredictedValence(-0.5);
    return mi;
}

// Every stored song by id; the records are freed with the map.
Songs readAll(DAOMusicInfo& dao)
{
    Songs songs;
    // The map takes ownership of each returned pointer. Later lookups use at(), which throws for a
    // missing id instead of quietly creating a null entry as operator[] would.
    for (MusicInfo* mi : dao.getAllSongs())
        songs[mi->id()].reset(mi);
    return songs;
}

// Returns the second column of the table in the order of its first. For artists that means names
// by id, so a comparison also checks which name was stored first. The table name is put into the
// SQL text because SQL cannot bind identifiers.
QStringList names(const QString& table)
{
    QStringList result;
    for (const QVariantList& row :
         DatabaseFixture::rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1;").arg(table)))
        result << row.at(1).toString();
    return result;
}

} // namespace

// QtTest calls init() and cleanup() around each test function, and around each row of a
// data-driven one. No test therefore sees the songs, names or triggers of another.
class TestSongPersistence : public QObject
{
    Q_OBJECT

    std::unique_ptr<DatabaseFixture> fixture;
    // Declared after the fixture, so that it is also destroyed first if cleanup() did not run.
    std::unique_ptr<SQLiteDAOMusicInfo> dao;

    // Adds a song and keeps its record, returning it.
    MusicInfo* add(MusicInfo* mi)
    {
        // On success the DAO writes the new id into this record, which is why tests can compare
        // add(...)->id() directly. A refused song comes back with -1 and is still kept.
        dao->addSong(mi);
        kept.emplace_back(mi);
        return mi;
    }
    // Owns the records passed to add(). The raw pointers that add() returns stay valid until
    // cleanup(), even when the vector grows, because only the unique_ptrs move. Passing the same
    // record twice would give it two owners and free it twice.
    std::vector<std::unique_ptr<MusicInfo>> kept;

private slots:
    void init()
    {
        // The fixture has to exist before the DAO, which works on the database it prepares.
        fixture = std::make_unique<DatabaseFixture>();
        QVERIFY(fixture->isValid());
        dao = std::make_unique<SQLiteDAOMusicInfo>();
    }

    void cleanup()
    {
        // Reverse order of init(): the DAO goes while its database is still there.
        dao.reset();
        fixture.reset();
        kept.clear();
    }

    void storedSongReadsBackWhole()
    {
        MusicInfo* mi = add(song(QStringLiteral("/music/a.mp3")));
        // Moves arousal away from the predicted 0.25, so that the loop below would notice if the
        // two columns were swapped or one were written over both.
        mi->setArousal(0.75);
        dao->updateSong(mi);
        QCOMPARE(mi->id(), 0);

        const Songs all = readAll(*dao);
        QCOMPARE(all.size(), size_t(1));
        // getSong() hands over a record the caller must free, hence the unique_ptr here and around
        // the null checks at the end.
        std::unique_ptr<MusicInfo> one(dao->getSong(0));
        QVERIFY(one);
        // Listing all songs and fetching one must give the same result, so both records go through
        // the same checks.
        for (const MusicInfo* back : {all.at(0).get(), one.get()}) {
            QCOMPARE(back->id(), 0);
            QCOMPARE(back->artist(), QStringLiteral("Artist"));
            QCOMPARE(back->title(), QStringLiteral("Title"));
            // song() sets the album to "Album", but it reads back as "ND": the album is not kept.
            QCOMPARE(back->album(), QStringLiteral("ND"));
            QCOMPARE(back->year(), QStringLiteral("2001"));
            QCOMPARE(back->genre(), QStringLiteral("Rock"));
            QCOMPARE(back->fileName(), QStringLiteral("/music/a.mp3"));
            QCOMPARE(back->duration(), 200.0);
            QCOMPARE(back->arousal(), 0.75);
            QCOMPARE(back->predictedArousal(), 0.25);
            QCOMPARE(back->valence(), -0.5);
            QCOMPARE(back->predictedValence(), -0.5);
            QCOMPARE(back->trackingSegmentCount(), 0);
        }
        // With one song at id 0, both the next id and the negative id of an unstored record must
        // give null.
        QVERIFY(!std::unique_ptr<MusicInfo>(dao->getSong(1)));
        QVERIFY(!std::unique_ptr<MusicInfo>(dao->getSong(-1)));
    }

    // Durations come back as whole seconds, with 1.5 becoming 2. A year comes back as a number
    // only if the whole text is one: "1999 (remaster)" gives "0", not "1999", and so do "ND" and
    // an empty year.
    void yearAndDurationConversions_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("yearBack");
        QTest::addColumn<double>("durationBack");
        QTest::newRow("rounded up")
            << QStringLiteral("1999") << 245.6 << QStringLiteral("1999") << 246.0;
        QTest::newRow("rounded down")
            << QStringLiteral("2010") << 180.4 << QStringLiteral("2010") << 180.0;
        QTest::newRow("ND year") << QStringLiteral("ND") << 10.0 << QStringLiteral("0") << 10.0;
        QTest::newRow("empty year") << QString() << 0.0 << QStringLiteral("0") << 0.0;
        QTest::newRow("year with text")
            << QStringLiteral("1999 (remaster)") << 1.5 << QStringLiteral("0") << 2.0;
    }

    void yearAndDurationConversions()
    {
        QFETCH(QString, year);
        QFETCH(double, duration);
        MusicInfo* mi = song(QStringLiteral("/m/x.mp3"));
        mi->setYear(year);
        mi->setDuration(duration);
        add(mi);
        const Songs all = readAll(*dao);
        QCOMPARE(all.size(), size_t(1));
        // QTEST compares with the named column of the current data row.
        QTEST(all.at(0)->year(), "yearBack");
        QTEST(all.at(0)->duration(), "durationBack");
        QCOMPARE(all.at(0)->album(), QStringLiteral("ND"));
    }

    void blankNamesAreStoredAsND()
    {
        // A null string and an empty one here, tabs and blanks in the next song: all four kinds
        // must end up as the same "ND".
        add(song(QStringLiteral("/m/1.mp3"), QString(), QStringLiteral("")));
        add(song(QStringLiteral("/m/2.mp3"), QStringLiteral("  \t "), QStringLiteral(" ")));
        const Songs all = readAll(*dao);
        QCOMPARE(all.size(), size_t(2));
        for (const auto& entry : all) {
            QCOMPARE(entry.second->artist(), QStringLiteral("ND"));
            QCOMPARE(entry.second->genre(), QStringLiteral("ND"));
        }
        // One row per table shows that the second song reused the "ND" entry instead of adding
        // another.
        QCOMPARE(names(QStringLiteral("artists")), QStringList{QStringLiteral("ND")});
        QCOMPARE(names(QStringLiteral("genres")), QStringList{QStringLiteral("ND")});
    }

    void namesMatchIgnoringCaseAndSpacing()
    {
        add(song(QStringLiteral("/m/1.mp3"), QStringLiteral("The Beatles"), QStringLiteral("Pop")));
        // Differs from the first song's artist in case, in a doubled inner blank and in a trailing
        // one, yet must resolve to the same row.
        add(song(QStringLiteral("/m/2.mp3"), QStringLiteral("the  beatles "),
                 QStringLiteral(" POP")));
        add(song(QStringLiteral("/m/3.mp3"), QStringLiteral("Queen"), QStringLiteral("Rock")));
        const QList<QVariantList> artists =
            DatabaseFixture::rows(QStringLiteral("SELECT id_artist, artist_name FROM artists;"));
        QCOMPARE(artists.size(), 2);
        // The spelling stored first wins, and Queen gets id 1, so the matched name in between used
        // up no id.
        QCOMPARE(artists.at(0), (QVariantList{0, QStringLiteral("The Beatles")}));
        QCOMPARE(artists.at(1), (QVariantList{1, QStringLiteral("Queen")}));
        QCOMPARE(names(QStringLiteral("genres")),
                 (QStringList{QStringLiteral("Pop"), QStringLiteral("Rock")}));
        const Songs all = readAll(*dao);
        // The second song was added as "the  beatles " but reads back with the shared row's
        // spelling.
        QCOMPARE(all.at(1)->artist(), QStringLiteral("The Beatles"));
        QCOMPARE(all.at(1)->genre(), QStringLiteral("Pop"));
    }

    void dragOfArousalKeepsThePrediction()
    {
        MusicInfo* mi = add(song(QStringLiteral("/m/a.mp3")));
        mi->setArousal(-0.875);
        dao->updateSong(mi);
        const Songs all = readAll(*dao);
        QCOMPARE(all.at(0)->arousal(), -0.875);
        QCOMPARE(all.at(0)->predictedArousal(), 0.25);
        QCOMPARE(all.at(0)->valence(), -0.5);
        QCOMPARE(all.at(0)->predictedValence(), -0.5);
        // A song has two rows here, one for arousal and one for valence. The update must change
        // them in place, not add more.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 2);
    }

    void updateRewritesTheSongRow()
    {
        MusicInfo* first = add(song(QStringLiteral("/m/a.mp3")));
        // A second song that is never updated, to catch an update that reaches beyond its own id.
        add(song(QStringLiteral("/m/b.mp3")));
        first->setTitle(QStringLiteral("Renamed"));
        first->setArtist(QStringLiteral("Someone New"));
        // An emptied genre is turned into "ND" on update just as on adding.
        first->setGenre(QString());
        first->setYear(QStringLiteral("1987"));
        first->setValence(0.125);
        first->setPredictedValence(0.125);
        dao->updateSong(first);
        const Songs all = readAll(*dao);
        QCOMPARE(all.at(0)->title(), QStringLiteral("Renamed"));
        QCOMPARE(all.at(0)->artist(), QStringLiteral("Someone New"));
        QCOMPARE(all.at(0)->genre(), QStringLiteral("ND"));
        QCOMPARE(all.at(0)->year(), QStringLiteral("1987"));
        QCOMPARE(all.at(0)->valence(), 0.125);
        QCOMPARE(all.at(0)->predictedValence(), 0.125);
        QCOMPARE(all.at(1)->title(), QStringLiteral("Title"));
        QCOMPARE(all.at(1)->valence(), -0.5);

        // An id without a row changes nothing.
        std::unique_ptr<MusicInfo> stranger(song(QStringLiteral("/m/z.mp3")));
        // The stranger still has id -1. It must neither change a row nor be inserted, so the
        // counts stay at 2 songs and 2 x 2 = 4 classification rows.
        dao->updateSong(stranger.get());
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 2);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 4);
    }

    void pathsDifferingInCaseAreTwoSongs()
    {
        QCOMPARE(add(song(QStringLiteral("/Music/Song.mp3")))->id(), 0);
        QCOMPARE(add(song(QStringLiteral("/music/song.mp3")))->id(), 1);
        QCOMPARE(readAll(*dao).size(), size_t(2));
    }

    void addingAFileTwiceStoresOneRow()
    {
        QCOMPARE(add(song(QStringLiteral("/m/a.mp3")))->id(), 0);
        MusicInfo* again = add(song(QStringLiteral("/m/a.mp3"), QStringLiteral("New Artist")));
        // The id stays at -1, which is how a caller can tell that the file was already stored.
        QCOMPARE(again->id(), -1);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 1);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 2);
        // The names are looked up before the file is checked.
        QCOMPARE(names(QStringLiteral("artists")),
                 (QStringList{QStringLiteral("Artist"), QStringLiteral("New Artist")}));
        // The refused second add used up no id: the next new file gets 1.
        QCOMPARE(add(song(QStringLiteral("/m/b.mp3")))->id(), 1);
    }

    void deleteOneAndAll()
    {
        for (const char* path : {"/m/0.mp3", "/m/1.mp3", "/m/2.mp3"})
            add(song(QLatin1String(path)));
        dao->deleteSong(1);
        Songs all = readAll(*dao);
        QCOMPARE(all.size(), size_t(2));
        QVERIFY(all.count(0) && all.count(2));
        // Two songs left with two rows each. The deleted song's classification rows must go with
        // it.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 4);
        // Deleting an id that does not exist is no error and removes nothing.
        dao->deleteSong(7);
        QCOMPARE(readAll(*dao).size(), size_t(2));

        dao->deleteAllSongs();
        QVERIFY(readAll(*dao).empty());
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 0);
        // Song ids start again at 0 once the table is empty, unlike the artist ids checked next,
        // where "Artist" still holds 0 and "Other" gets 1.
        QCOMPARE(add(song(QStringLiteral("/m/new.mp3"), QStringLiteral("Other")))->id(), 0);
        // Artists stay and their ids keep growing.
        QCOMPARE(DatabaseFixture::rows(
                     QStringLiteral("SELECT id_artist FROM artists WHERE artist_name = 'Other';")),
                 QList<QVariantList>{QVariantList{1}});
        all = readAll(*dao);
        QCOMPARE(all.at(0)->arousal(), 0.25);
    }

    // Each of the three inserts of addSong refused in turn: the song, its
    // classification rows and the new names it brought all go together.
    void failedInsertLeavesNoTrace_data()
    {
        QTest::addColumn<QString>("trigger");
        // ABORT undoes only the statement that fired the trigger and leaves the transaction open,
        // so the earlier inserts disappear only if addSong rolls back itself.
        const QString refused = QStringLiteral("BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        // The condition on the title lets other songs through while the trigger exists, which the
        // test needs for its last add.
        QTest::newRow("song row") << QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON "
                                                    "songs WHEN NEW.song_title = 'refused' ") +
                                         refused;
        // Axis 1 is arousal and 2 is valence. The subquery finds the title because the song row is
        // already inserted, though not yet committed, when its classification rows follow.
        for (const char* axis : {"1", "2"})
            QTest::newRow(axis[0] == '1' ? "arousal row" : "valence row")
                << QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON "
                                  "continuous_classification_values WHEN NEW.id_axis = %1 AND "
                                  "(SELECT song_title FROM songs WHERE id_song = NEW.id_song) = "
                                  "'refused' ")
                           .arg(QLatin1String(axis)) +
                       refused;
    }

    void failedInsertLeavesNoTrace()
    {
        QFETCH(QString, trigger);
        // A song stored beforehand, so the checks can tell a rollback of the refused song from a
        // loss of everything.
        add(song(QStringLiteral("/m/a.mp3")));
        QVERIFY(DatabaseFixture::exec({trigger}));
        // Started after the setup, so that just the refused add can account for the one expected
        // error.
        LogCapture log;
        MusicInfo* refused =
            song(QStringLiteral("/m/r.mp3"), QStringLiteral("Newcomer"), QStringLiteral("Jazz"));
        refused->setTitle(QStringLiteral("refused"));
        add(refused);
        QCOMPARE(refused->id(), -1);
        QCOMPARE(log.messages(QStringLiteral("ERROR")).size(), 1);
        QVERIFY(log.messages(QStringLiteral("ERROR"))
                    .first()
                    .startsWith(QStringLiteral("[SQLiteDAOMusicInfo::addSong]  \"refused")));
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 1);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 2);
        // "Newcomer" and "Jazz" must be gone too. This differs from adding a file twice, where the
        // new artist name stays.
        QCOMPARE(names(QStringLiteral("artists")), QStringList{QStringLiteral("Artist")});
        QCOMPARE(names(QStringLiteral("genres")), QStringList{QStringLiteral("Rock")});

        // The next song takes the free id and reads back its own values.
        MusicInfo* next = song(QStringLiteral("/m/n.mp3"));
        // Different from the 0.25 of the refused song. If that song's arousal row had survived
        // under id 1, it would be read here instead of 0.5.
        next->setArousal(0.5);
        QCOMPARE(add(next)->id(), 1);
        const Songs all = readAll(*dao);
        QCOMPARE(all.at(1)->arousal(), 0.5);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 4);
    }

    // A COMMIT refused by a deferred foreign key, which SQLite answers by
    // keeping the transaction open.
    void failedCommitIsLoggedAndRolledBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("event");
        QTest::newRow("addSong") << QStringLiteral("addSong") << QStringLiteral("INSERT");
        QTest::newRow("updateSong") << QStringLiteral("updateSong") << QStringLiteral("UPDATE");
        QTest::newRow("deleteSong") << QStringLiteral("deleteSong") << QStringLiteral("DELETE");
        QTest::newRow("deleteAllSongs")
            << QStringLiteral("deleteAllSongs") << QStringLiteral("DELETE");
    }

    void failedCommitIsLoggedAndRolledBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, event);
        MusicInfo* stored = add(song(QStringLiteral("/m/a.mp3")));
        // Each matching change to songs adds an orphan pointing to parent 42, and parent is empty.
        // As the key is deferred, the insert itself succeeds and the violation comes up at COMMIT.
        QVERIFY(DatabaseFixture::exec(
            {QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY);"),
             QStringLiteral("CREATE TABLE orphans (id_parent INTEGER REFERENCES parent (id) "
                            "DEFERRABLE INITIALLY DEFERRED);"),
             QStringLiteral("CREATE TRIGGER strand AFTER %1 ON songs BEGIN INSERT INTO orphans "
                            "VALUES (42); END;")
                 .arg(event)}));
        // The test runs on the thread that made the DAO: its default connection.
        QVERIFY(
            QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("PRAGMA foreign_keys=ON;")));

        LogCapture log;
        MusicInfo* other = song(QStringLiteral("/m/b.mp3"), QStringLiteral("Newcomer"));
        // Kept directly instead of through add(), because only the addSong case may pass it to the
        // DAO. In the other cases its id is -1 simply because it was never added.
        kept.emplace_back(other);
        stored->setTitle(QStringLiteral("Renamed"));
        if (operation == QLatin1String("addSong"))
            dao->addSong(other);
        else if (operation == QLatin1String("updateSong"))
            dao->updateSong(stored);
        else if (operation == QLatin1String("deleteSong"))
            dao->deleteSong(0);
        else
            dao->deleteAllSongs();

        QCOMPARE(log.messages(QStringLiteral("ERROR")).size(), 1);
        // Only the start of the message is compared, up to SQLite's reason; whatever follows it is
        // left open.
        const QString expected = QStringLiteral("[SQLiteDAOMusicInfo::%1]  COMMIT failed, rolled "
                                                "back: \"FOREIGN KEY constraint failed")
                                     .arg(operation);
        QVERIFY2(log.messages(QStringLiteral("ERROR")).first().startsWith(expected),
                 qPrintable(log.messages(QStringLiteral("ERROR")).first()));
        // For addSong, the id given before the failed commit must not remain in the record, or the
        // caller would take the song as stored.
        QCOMPARE(other->id(), -1);
        // The same state is expected after all four operations: the song is still there, under its
        // old title even though the record in memory says "Renamed".
        QCOMPARE(DatabaseFixture::rows(QStringLiteral("SELECT id_song, song_title FROM songs;")),
                 QList<QVariantList>{(QVariantList{0, QStringLiteral("Title")})});
        QCOMPARE(DatabaseFixture::count(QStringLiteral("continuous_classification_values")), 2);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("orphans")), 0);
        QCOMPARE(names(QStringLiteral("artists")), QStringList{QStringLiteral("Artist")});

        // Nothing is left open to swallow the next operation.
        QVERIFY(DatabaseFixture::exec({QStringLiteral("DROP TRIGGER strand;")}));
        // Song 0 survived, so the new one gets 1. The error count below stays at 1, which shows
        // that this add began and committed its own transaction.
        QCOMPARE(add(song(QStringLiteral("/m/c.mp3")))->id(), 1);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 2);
        QCOMPARE(log.messages(QStringLiteral("ERROR")).size(), 1);
    }

    void newIdIsOneAboveTheHighest()
    {
        for (const char* path : {"/m/0.mp3", "/m/1.mp3", "/m/2.mp3"})
            add(song(QLatin1String(path)));
        dao->deleteSong(1);
        // The highest id is 2, so the new song gets 3 and the gap at 1 stays empty.
        QCOMPARE(add(song(QStringLiteral("/m/3.mp3")))->id(), 3);
        dao->deleteSong(3);
        dao->deleteSong(2);
        // With 3 and 2 deleted, the highest id left is 0, so 1 is handed out again. An id
        // therefore identifies a song only while that song is stored.
        QCOMPARE(add(song(QStringLiteral("/m/4.mp3")))->id(), 1);
        // A deleted file is no longer stored and comes back under a new id.
        dao->deleteSong(0);
        QCOMPARE(add(song(QStringLiteral("/m/0.mp3")))->id(), 2);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 2);
    }

    // The library's reader takes every song's values from one table read; a
    // single song looks its own up. Both must agree on unusual rows.
    void unusualClassificationRowsReadAlike()
    {
        add(song(QStringLiteral("/m/a.mp3")));
        add(song(QStringLiteral("/m/b.mp3")));
        // Song 1 loses its own rows, then two rows with other values are added. None of 0.875,
        // 0.75 and 0.625 may show up in either reader: song 0 keeps 0.25 and -0.5, and song 1
        // reads 0 throughout.
        QVERIFY(DatabaseFixture::exec(
            {QStringLiteral("DELETE FROM continuous_classification_values WHERE id_song = 1;"),
             QStringLiteral("INSERT INTO continuous_classification_values VALUES "
                            "(1, 1, 0, 1, 0.875, 0.75);"),
             QStringLiteral("INSERT INTO continuous_classification_values VALUES "
                            "(3, 1, 1, 1, 0.625, 0.625);")}));
        const Songs all = readAll(*dao);
        QCOMPARE(all.size(), size_t(2));
        std::unique_ptr<MusicInfo> first(dao->getSong(0));
        std::unique_ptr<MusicInfo> second(dao->getSong(1));
        QVERIFY(first && second);
        // The first row of an axis counts; a song without rows reads 0.
        for (const MusicInfo* mi : {all.at(0).get(), first.get()}) {
            QCOMPARE(mi->predictedArousal(), 0.25);
            QCOMPARE(mi->arousal(), 0.25);
            QCOMPARE(mi->predictedValence(), -0.5);
            QCOMPARE(mi->valence(), -0.5);
        }
        for (const MusicInfo* mi : {all.at(1).get(), second.get()}) {
            QCOMPARE(mi->predictedArousal(), 0.0);
            QCOMPARE(mi->arousal(), 0.0);
            QCOMPARE(mi->predictedValence(), 0.0);
            QCOMPARE(mi->valence(), 0.0);
        }
    }

    // Texts that would change a statement if they were pasted into it, or that look like
    // placeholders, arg() markers or escapes. They must come back character for character.
    void hostileTextIsStoredExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << QStringLiteral("It's \"Quoted\" ''");
        QTest::newRow("drop") << QStringLiteral("x'); DROP TABLE songs; --");
        QTest::newRow("delete") << QStringLiteral("\"; DELETE FROM artists WHERE 1=1; SELECT \"");
        QTest::newRow("keywords") << QStringLiteral("SELECT * FROM songs WHERE id_song = 0 OR 1=1");
        QTest::newRow("binding lookalike") << QStringLiteral(":title :filename ? %1 \\ ;");
        QTest::newRow("unicode") << QStringLiteral("Sigur R\u00f3s \u2013 \u00c1g\u00e6tis");
    }

    void hostileTextIsStoredExactly()
    {
        QFETCH(QString, text);
        // Joined with + and not with arg(), since one of the texts contains "%1" itself. The text
        // goes into path, artist, genre, title and year at once.
        MusicInfo* mi = song(QStringLiteral("/m/") + text + QStringLiteral(".mp3"), text, text);
        mi->setTitle(text);
        mi->setYear(text);
        add(mi);
        QCOMPARE(mi->id(), 0);
        // The lower-case artist must match the first song's. In the unicode row this includes
        // folding the accented capital, which SQLite's built-in case folding, limited to ASCII,
        // does not do.
        add(song(QStringLiteral("/m/plain.mp3"), text.toLower(), text));

        const Songs all = readAll(*dao);
        QCOMPARE(all.size(), size_t(2));
        QCOMPARE(all.at(0)->fileName(), QStringLiteral("/m/") + text + QStringLiteral(".mp3"));
        QCOMPARE(all.at(0)->title(), text);
        QCOMPARE(all.at(0)->artist(), text);
        QCOMPARE(all.at(0)->genre(), text);
        QCOMPARE(all.at(1)->artist(), text);
        QCOMPARE(names(QStringLiteral("artists")), QStringList{text});
        // Read straight from the table, because the DAO turns a year that is not a number into
        // "0". The column itself keeps the text.
        QCOMPARE(
            DatabaseFixture::rows(QStringLiteral("SELECT song_year FROM songs WHERE id_song = 0;")),
            QList<QVariantList>{QVariantList{text}});

        // Found again by its exact path, and removed by id.
        add(song(QStringLiteral("/m/") + text + QStringLiteral(".mp3")));
        // Still 2: the path was recognised as already stored, so the third add was refused.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 2);
        dao->deleteSong(0);
        QCOMPARE(readAll(*dao).size(), size_t(1));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSongPersistence)
#include "tst_songpersistence.moc"
