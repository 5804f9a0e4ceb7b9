/*
 * Exercises how SQLiteDAOMusicInfo opens, creates, versions and recovers the library file
 * resources/mood.db. The work under test happens mostly in the DAO's constructor, so a typical
 * test lets a first DAO build a library in an inner block, changes the file or its rows once that
 * DAO is gone, then constructs a second one and checks its state. Results are read through the DAO
 * itself, through direct SQL by way of DatabaseFixture, and from the log. A LogCapture has to
 * exist before the constructor whose messages it should see, and after any set-up whose messages
 * must not count.
 */
#include "DatabaseFixture.h"
#include "LibraryLock.h"
#include "SQLiteDAOMusicInfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// The version a newly created library is expected to record. The data rows below are chosen around
// it ("0.1.4" is just under, "0.1.10" above), so a new value here means checking that they still
// fall on the intended side.
const QString kVersion = QStringLiteral("0.1.5");

QStringList columnsOf(const QString& table)
{
    QStringList names;
    for (const QVariantList& row :
         DatabaseFixture::rows(QStringLiteral("PRAGMA table_info(%1);").arg(table)))
        names << row.at(1).toString();
    return names;
}

// There is no ORDER BY: rows come as the table scan yields them, in practice by rowid. The check
// that a re-created library has the current version last depends on that.
QStringList storedVersions()
{
    QStringList versions;
    for (const QVariantList& row :
         DatabaseFixture::rows(QStringLiteral("SELECT db_version FROM db_info;")))
        versions << row.first().toString();
    return versions;
}

// The song is a local, so the pointer handed to the DAO is valid only during the call. Each call
// uses the same file path; a test that needs several distinct songs has to build its own.
void addOneSong(DAOMusicInfo& dao)
{
    MusicInfo song(-1, QStringLiteral("A"), QStringLiteral("T"), QString(), QStringLiteral("2001"),
                   QStringLiteral("G"), QStringLiteral("/m/t.mp3"), 100, 0.1, 0.2);
    dao.addSong(&song);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with a fixture of its own where it declares one.
class TestMusicDatabase : public QObject
{
    Q_OBJECT

private slots:
    void freshStartCreatesTheSchemaAndRecordsItsVersion()
    {
        // Declared before the DAO so that it is destroyed after it: locals go in reverse order,
        // and the library's surroundings must outlast the connection. The other tests keep this
        // order too.
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        LogCapture log;
        SQLiteDAOMusicInfo dao;

        QVERIFY(dao.isNewDatabase());
        QVERIFY(QFile::exists(QStringLiteral("resources/mood.db")));
        QCOMPARE(storedVersions(), QStringList{kVersion});
        QVERIFY(log.messages(QStringLiteral("INFO"))
                    .contains(QStringLiteral("[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] DB file "
                                             "not found. New created. ")));
        QVERIFY(log.messages(QStringLiteral("ERROR")).isEmpty());

        // Rows inserted without a column list rely on these exact layouts.
        QCOMPARE(columnsOf(QStringLiteral("artists")),
                 (QStringList{QStringLiteral("id_artist"), QStringLiteral("artist_name")}));
        QCOMPARE(columnsOf(QStringLiteral("genres")),
                 (QStringList{QStringLiteral("id_genre"), QStringLiteral("genre_name")}));
        QCOMPARE(columnsOf(QStringLiteral("db_info")), QStringList{QStringLiteral("db_version")});
        QCOMPARE(columnsOf(QStringLiteral("continuous_classification_values")),
                 QStringLiteral("id_axis id_taxonomy id_song id_profile classification_value "
                                "user_changed_classification_value")
                     .split(QLatin1Char(' ')));
        QCOMPARE(columnsOf(QStringLiteral("songs")),
                 QStringLiteral("id_song id_artist id_genre file_name song_title song_year "
                                "song_duration")
                     .split(QLatin1Char(' ')));
        // For these tables only existence is checked, through a column list that is not empty;
        // their layout may change without failing here.
        for (const char* table : {"albums", "album_songs", "axes_labels", "model_axes"})
            QVERIFY2(!columnsOf(QLatin1String(table)).isEmpty(), table);
    }

    void secondStartRunsNothing()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        {
            SQLiteDAOMusicInfo first;
            // The song is a marker: if the second start rebuilt the library, the count below would
            // be 0 instead of 1.
            addOneSong(first);
        }
        LogCapture log;
        SQLiteDAOMusicInfo second;
        QVERIFY(!second.isNewDatabase());
        QCOMPARE(storedVersions(), QStringList{kVersion});
        const MusicInfoList songs = second.getAllSongs();
        // The count is taken and the list freed before comparing, because a failing QCOMPARE
        // returns from the function at once and would leak the songs.
        const int kept = songs.size();
        qDeleteAll(songs);
        QCOMPARE(kept, 1);
        // The whole list is compared, so one extra INFO message, such as a note about creation,
        // fails the test.
        QCOMPARE(log.messages(QStringLiteral("INFO")),
                 QStringList{QStringLiteral(
                     "[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] DB file exists. DB open. ")});
    }

    void storedVersionDecidesRecreation_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("recreated");
        QTest::newRow("same") << QStringList{kVersion} << false;
        // Only the parts both versions have are compared: 0 and 1 match the first two of 0.1.5,
        // and the missing third part does not count as lower.
        QTest::newRow("0.1 agrees on its parts") << QStringList{QStringLiteral("0.1")} << false;
        QTest::newRow("newer minor") << QStringList{QStringLiteral("0.2")} << false;
        QTest::newRow("newer major") << QStringList{QStringLiteral("1.0")} << false;
        QTest::newRow("0.0.9") << QStringList{QStringLiteral("0.0.9")} << true;
        QTest::newRow("0.1.4") << QStringList{QStringLiteral("0.1.4")} << true;
        // An existing but empty db_info counts as older than any real version, so the library is
        // built again.
        QTest::newRow("no row") << QStringList{} << true;
        QTest::newRow("highest row counts")
            << QStringList{QStringLiteral("0.0.9"), kVersion} << false;
        // In text order "0.1.4" is above "0.1.10".
        QTest::newRow("highest by numbers, not text")
            << QStringList{QStringLiteral("0.1.4"), QStringLiteral("0.1.10")} << false;
        // The same pair in the other order. Together the two rows rule out code that simply takes
        // the first or the last stored row.
        QTest::newRow("highest by numbers, stored first")
            << QStringList{QStringLiteral("0.1.10"), QStringLiteral("0.1.4")} << false;
        // The highest is 0.1.4, since 1 beats 0 in the second part before 10 is looked at; it is
        // still below 0.1.5, so the library is re-created.
        QTest::newRow("all lower")
            << QStringList{QStringLiteral("0.1.4"), QStringLiteral("0.0.10")} << true;
    }

    void storedVersionDecidesRecreation()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, recreated);
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        {
            SQLiteDAOMusicInfo first;
            addOneSong(first);
        }
        // The first DAO recorded its own version. That row has to go so that db_info holds exactly
        // the versions of the data row, or none.
        QStringList setUp{QStringLiteral("DELETE FROM db_info;")};
        for (const QString& version : stored)
            setUp << QStringLiteral("INSERT INTO db_info VALUES ('%1');").arg(version);
        QVERIFY(DatabaseFixture::exec(setUp));

        SQLiteDAOMusicInfo dao;
        QCOMPARE(dao.isNewDatabase(), recreated);
        // A re-created library starts empty and gets one more version row.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), recreated ? 0 : 1);
        // Old version rows survive re-creation. "all lower" goes from 2 rows to 3, "no row" from 0
        // to 1, while "same" stays at 1.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("db_info")),
                 stored.size() + (recreated ? 1 : 0));
        if (recreated)
            QVERIFY(storedVersions().endsWith(kVersion));
    }

    void databaseWithoutVersionTableIsRecreated()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        // A songs table with a single column stands in the way of the script's own. Seven columns
        // and no rows afterwards show that it was replaced, not kept because a table of that name
        // existed.
        QVERIFY(DatabaseFixture::exec({QStringLiteral("CREATE TABLE songs (id_song INTEGER);"),
                                       QStringLiteral("INSERT INTO songs VALUES (3);")}));
        SQLiteDAOMusicInfo dao;
        QVERIFY(dao.isNewDatabase());
        QCOMPARE(storedVersions(), QStringList{kVersion});
        QCOMPARE(columnsOf(QStringLiteral("songs")).size(), 7);
        QCOMPARE(DatabaseFixture::count(QStringLiteral("songs")), 0);
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << kVersion << kVersion << 0;
        QTest::newRow("shorter agrees") << kVersion << QStringLiteral("0.1") << 0;
        QTest::newRow("older patch") << kVersion << QStringLiteral("0.0.9") << 1;
        // 0.0 takes the place of a version when db_info has no row; it compares lower than 0.1.5
        // at the second part.
        QTest::newRow("no row") << kVersion << QStringLiteral("0.0") << 1;
        QTest::newRow("newer") << kVersion << QStringLiteral("0.2") << -1;
        QTest::newRow("numeric, not text") << QStringLiteral("0.10") << QStringLiteral("0.9") << 1;
        QTest::newRow("numeric patch") << QStringLiteral("0.1.10") << kVersion << 1;
        QTest::newRow("blanks trimmed") << QStringLiteral(" 0.1.5 ") << kVersion << 0;
        // "0..1" splits into 0 and 1 once the empty part is gone. Were it kept as 0, the second
        // part would be 0 against 1 and the result -1.
        QTest::newRow("empty parts dropped")
            << QStringLiteral("0..1") << QStringLiteral("0.1") << 0;
        // "x" reads as 0, so the second parts are 1 against 0 and the first version is higher.
        QTest::newRow("non-number is 0") << kVersion << QStringLiteral("0.x") << 1;
        // An empty string has no parts, so there is nothing to differ on and the result is 0, not
        // "lower".
        QTest::newRow("empty") << QString() << kVersion << 0;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(int(SQLiteDAOMusicInfo::compareVersions(a, b)), expected);
        // Swapping the arguments must flip the sign, so every row also covers the opposite case; 0
        // stays 0.
        QCOMPARE(int(SQLiteDAOMusicInfo::compareVersions(b, a)), -expected);
    }

    void scriptRunsOneStatementPerLine()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        // Each line is executed by itself. The two halves of "split" are both invalid SQL and
        // fail, yet the lines after them still run. The lone semicolon and the blank line must not
        // stop the script either, and the last line counts without a closing newline. The script
        // inserts no version, so the one found below was written by the DAO.
        fixture.writeScript("CREATE TABLE db_info (db_version TEXT);\n"
                            ";\n"
                            "CREATE TABLE split (a INTEGER,\n"
                            "b INTEGER);\n"
                            "\n"
                            "CREATE TABLE last_line (a INTEGER);");
        SQLiteDAOMusicInfo dao;
        QVERIFY(dao.isNewDatabase());
        QCOMPARE(storedVersions(), QStringList{kVersion});
        QVERIFY(columnsOf(QStringLiteral("split")).isEmpty());
        QCOMPARE(columnsOf(QStringLiteral("last_line")), QStringList{QStringLiteral("a")});
    }

    void missingScriptIsLogged()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        fixture.writeScript(QByteArray());
        LogCapture log;
        {
            SQLiteDAOMusicInfo dao;
            QVERIFY(dao.isNewDatabase());
            // Tried, not written: what an earlier library left is kept.
            QVERIFY(!dao.startedEmptyLibrary());
            QCOMPARE(log.messages(QStringLiteral("ERROR")),
                     QStringList{QStringLiteral(
                         "[SQLiteDAOMusicInfo::createDatabase] "
                         "'resources/scripts/create_database.sql' not found - db creation "
                         "scripts did not run. ")});
            // No transaction is left open on the DAO's connection (this
            // thread's, the default one) to swallow later operations.
            QSqlQuery begin(QSqlDatabase::database());
            // SQLite refuses BEGIN inside an open transaction, so its success proves that none was
            // left behind. The ROLLBACK then ends the one started here.
            QVERIFY2(begin.exec(QStringLiteral("BEGIN")), qPrintable(begin.lastError().text()));
            QVERIFY(begin.exec(QStringLiteral("ROLLBACK")));
        }
        QVERIFY(columnsOf(QStringLiteral("db_info")).isEmpty());

        // With the script back, the next start builds the schema.
        QVERIFY(QFile::copy(QStringLiteral(AFFECTUNE_RESOURCES_DIR "/scripts/create_database.sql"),
                            QStringLiteral("resources/scripts/create_database.sql")));
        SQLiteDAOMusicInfo dao;
        QVERIFY(dao.isNewDatabase());
        // Contrast with the first start: isNewDatabase() was true both times, but
        // startedEmptyLibrary() becomes true only once the schema has been written.
        QVERIFY(dao.startedEmptyLibrary());
        QCOMPARE(storedVersions(), QStringList{kVersion});
    }

    // The look-ups of addSong, each one search of an index of the script.
    void lookupsAreIndexed_data()
    {
        // The expected plans are SQLite's own wording, compared as exact text. COVERING means the
        // index alone answers the query, without reading the table.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("plan");
        QTest::newRow("file of a song")
            << QStringLiteral("SELECT id_song FROM songs WHERE file_name = 'x' LIMIT 1;")
            << QStringLiteral("SEARCH songs USING COVERING INDEX songs_by_file_name (file_name=?)");
        // No index is named: max() of the row id is one seek to the end of the table, reported as
        // SEARCH, where reading all rows would be SCAN.
        QTest::newRow("new song id")
            << QStringLiteral("SELECT max(id_song) FROM songs;") << QStringLiteral("SEARCH songs");
        QTest::newRow("artist spelled alike")
            << QStringLiteral("SELECT id_artist FROM artists WHERE artist_name = 'x' ORDER BY "
                              "id_artist LIMIT 1;")
            << QStringLiteral(
                   "SEARCH artists USING COVERING INDEX artists_by_name (artist_name=?)");
        QTest::newRow("genre spelled alike")
            << QStringLiteral("SELECT id_genre FROM genres WHERE genre_name = 'x' ORDER BY "
                              "id_genre LIMIT 1;")
            << QStringLiteral("SEARCH genres USING COVERING INDEX genres_by_name (genre_name=?)");
    }

    void lookupsAreIndexed()
    {
        QFETCH(QString, statement);
        QFETCH(QString, plan);
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        SQLiteDAOMusicInfo dao;
        const QList<QVariantList> steps =
            DatabaseFixture::rows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
        // One step only: a sort needed for ORDER BY would show up as a second one. The readable
        // text is the last column of the row.
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps.first().last().toString(), plan);
    }

    // A damaged library is kept aside byte for byte and a new one started,
    // never written over by the creation script.
    void damagedFileIsKeptAsideAndANewLibraryStarted_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("random bytes") << QStringLiteral("random");
        QTest::newRow("a library cut in half") << QStringLiteral("truncated");
        QTest::newRow("a library with its header overwritten") << QStringLiteral("header");
    }
    void damagedFileIsKeptAsideAndANewLibraryStarted()
    {
        QFETCH(QString, damage);
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        const QString path = QStringLiteral("resources/mood.db");
        {
            SQLiteDAOMusicInfo first;
            for (int i = 0; i < 200; ++i)
                addOneSong(first);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Holds the damaged content from here on, so that the file set aside can be compared with
        // it below.
        QByteArray bytes = file.readAll();
        if (damage == QLatin1String("random")) {
            for (char& b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
        } else if (damage == QLatin1String("truncated")) {
            bytes.truncate(bytes.size() / 2);
        } else {
            // The SQLite header is the first 100 bytes. Replacing them with as many keeps the size
            // and all later pages intact, so only the header gives the damage away.
            bytes.replace(0, 100, QByteArray(100, 'x'));
        }
        // Reading left the position at the end; resize(0) empties the file and brings the position
        // back to the start, so the new bytes begin at offset 0.
        QVERIFY(file.resize(0) && file.write(bytes) == bytes.size());
        file.close();
        // A log left by the damaged library must not reach the new one.
        QFile wal(path + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly) && wal.write(QByteArray(4096, '\x37')) == 4096);
        wal.close();

        LogCapture log;
        SQLiteDAOMusicInfo dao;
        QStringList aside =
            QDir(QStringLiteral("resources")).entryList({QStringLiteral("mood.db.damaged-*")});
        // The wildcard also matches the log moved along with the file. Only names ending in digits
        // and hyphens stay, which drops the one ending in "-wal".
        aside = aside.filter(QRegularExpression(QStringLiteral("damaged-[0-9-]+$")));
        QCOMPARE(aside.size(), 1);
        QFile kept(QStringLiteral("resources/") + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QVERIFY(QFile::exists(kept.fileName() + QStringLiteral("-wal")));
        QVERIFY(dao.isNewDatabase());
        QVERIFY(dao.startedEmptyLibrary());
        QCOMPARE(storedVersions(), QStringList{kVersion});
        QVERIFY2(dao.startupNotice().contains(aside.first()), qPrintable(dao.startupNotice()));
        // The replacement has to work as a library, not merely exist: it takes a song and returns
        // just that one.
        addOneSong(dao);
        const MusicInfoList songs = dao.getAllSongs();
        QCOMPARE(songs.size(), 1);
        qDeleteAll(songs);
    }

    // Another program holding the file locked (a second instance, a backup)
    // makes it unreadable for a while, not damaged: it stays where it is.
    void aLockedFileIsNotSetAside()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        {
            SQLiteDAOMusicInfo first;
            addOneSong(first);
        }
        {
            // Held for the whole life of the inner DAO and released before "later" starts. The
            // isHeld() check keeps the test from passing without any lock in place.
            const LibraryLock lock;
            QVERIFY(lock.isHeld());
            {
                LogCapture log;
                SQLiteDAOMusicInfo dao;
                QCOMPARE(QDir(QStringLiteral("resources"))
                             .entryList({QStringLiteral("mood.db.damaged-*")}),
                         QStringList());
                QVERIFY2(
                    dao.startupNotice().contains(QStringLiteral("cannot be read")) &&
                        dao.startupNotice().contains(QStringLiteral("Another program is using it")),
                    qPrintable(dao.startupNotice()));
                // An unreadable library must not look like an empty one: it is reported as neither
                // freshly started nor usable.
                QVERIFY(!dao.startedEmptyLibrary() && !dao.isUsable());
            }
        }
        SQLiteDAOMusicInfo later;
        const MusicInfoList songs = later.getAllSongs();
        QCOMPARE(songs.size(), 1);
        qDeleteAll(songs);
    }

    // A writer that died mid-transaction leaves a journal only a connection
    // that may write rolls back: the library is whole, not unreadable.
    void aJournalLeftByACrashIsRolledBack()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        {
            SQLiteDAOMusicInfo first;
            for (int i = 0; i < 50; ++i) {
                // Each song gets its own path, so 50 separate rows are expected. Titles run from
                // T0 to T49, short enough to tell from the overwritten ones.
                MusicInfo song(-1, QStringLiteral("A"), QStringLiteral("T%1").arg(i), QString(),
                               QString(), QString(), QStringLiteral("/m/%1.mp3").arg(i), 100, 0.1,
                               0.2);
                first.addSong(&song);
            }
        }
        QProcess writer;
        // A separate process is needed because os._exit ends it without closing the connection, as
        // a crash would. DELETE mode selects a rollback journal, and the tiny cache makes SQLite
        // write changed pages to the database before any commit, so the file really holds
        // half-done work. With isolation_level=None, Python adds no transactions of its own and
        // the explicit BEGIN stays open.
        writer.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sqlite3, os\n"
                            "c = sqlite3.connect('resources/mood.db', isolation_level=None)\n"
                            "c.execute('PRAGMA journal_mode=DELETE')\n"
                            "c.execute('PRAGMA cache_size=1')\n"
                            "c.execute('BEGIN')\n"
                            "c.execute(\"UPDATE songs SET song_title = hex(randomblob(300))\")\n"
                            "os._exit(0)\n")});
        QVERIFY(writer.waitForFinished(30000) && writer.exitCode() == 0);
        // Without a journal the checks below would pass with nothing to recover. QFileInfo gives
        // size 0 for a missing file, so this covers absence as well.
        QVERIFY2(QFileInfo(QStringLiteral("resources/mood.db-journal")).size() > 0,
                 "no journal was left to roll back");

        LogCapture log;
        SQLiteDAOMusicInfo dao;
        QVERIFY2(dao.startupNotice().isEmpty(), qPrintable(dao.startupNotice()));
        QVERIFY(dao.isUsable() && !dao.isNewDatabase());
        QCOMPARE(QDir(QStringLiteral("resources")).entryList({QStringLiteral("mood.db.damaged-*")}),
                 QStringList());
        const MusicInfoList songs = dao.getAllSongs();
        QCOMPARE(songs.size(), 50);
        // The abandoned update wrote titles of 600 characters (300 random bytes as hex), so one of
        // 100 or more means the rollback did not take place.
        for (const MusicInfo* mi : songs)
            QVERIFY2(mi->title().size() < 100, qPrintable(mi->title()));
        qDeleteAll(songs);
    }

    void readOnlyFileIsLoadedAndSaid()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        const QString path = QStringLiteral("resources/mood.db");
        {
            SQLiteDAOMusicInfo first;
            addOneSong(first);
        }
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
        {
            SQLiteDAOMusicInfo dao;
            QVERIFY(!dao.isNewDatabase());
            QVERIFY(!dao.startedEmptyLibrary());
            QVERIFY2(dao.startupNotice().contains(QStringLiteral("read-only")),
                     qPrintable(dao.startupNotice()));
            const MusicInfoList songs = dao.getAllSongs();
            QCOMPARE(songs.size(), 1);
            qDeleteAll(songs);
        }
        // Write access is given back before the last start, whose empty notice shows that the
        // warning follows the file's present state and is not remembered.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        SQLiteDAOMusicInfo healthy;
        QVERIFY(healthy.startupNotice().isEmpty());
    }

    void unopenableFileIsLogged()
    {
        DatabaseFixture fixture;
        QVERIFY(fixture.isValid());
        // A directory in the place of the database file cannot be opened by SQLite, whatever its
        // permissions.
        QVERIFY(QDir().mkpath(QStringLiteral("resources/mood.db")));
        LogCapture log;
        SQLiteDAOMusicInfo dao;
        QVERIFY(!log.messages(QStringLiteral("ERROR")).isEmpty());
        // Only the start of the first error is fixed; the text after it, and any later errors, are
        // left open. The check above makes sure there is a first one.
        QVERIFY(
            log.messages(QStringLiteral("ERROR"))
                .first()
                .startsWith(QStringLiteral("[SQLiteDAOMusicInfo::SQLiteDAOMusicInfo] Cannot open "
                                           "\"resources/mood.db\"")));
        // Reading without an open database must give an empty list, and that must not pass for a
        // newly started empty library.
        QVERIFY(dao.getAllSongs().isEmpty());
        QVERIFY(!dao.startedEmptyLibrary());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestMusicDatabase)
#include "tst_musicdatabase.moc"
