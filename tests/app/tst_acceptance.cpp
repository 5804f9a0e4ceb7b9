// The whole system as a user meets it: the real Affectune program, headless,
// in a fresh working directory whose settings name a folder of five MP3s.
// It must store, predict and draw every song, close cleanly when asked, and
// on its next start load the library without analysing anything again.
#include "AffectuneProcess.h"
#include "AudioFixtures.h"
#include "TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kMissingBlacklist = QStringLiteral(
    "[TaksPersistenceManager::getBacklist] Could not open the file 'resources/blacklist.txt' for reading.");

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TestAcceptance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_home;
    AffectuneProcess m_app{m_work.path(), m_home.path()};
    QString m_music;

    QString path(const QString& rel) const { return m_work.filePath(rel); }

    QStringList files(const QString& rel, const QString& pattern) const
    {
        return QDir(path(rel)).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // Every log line of both programs.
    QStringList logLines() const { return m_app.logLines(); }

    // The songs table joined with the current values, as another program reads the file.
    QList<QVariantList> storedSongs() const
    {
        QList<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(path(QStringLiteral("resources/mood.db")));
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral(
                    "SELECT s.id_song, s.song_title, s.file_name, "
                    "(SELECT count(*) FROM continuous_classification_values c WHERE c.id_song = s.id_song), "
                    "(SELECT min(user_changed_classification_value) FROM continuous_classification_values c "
                    " WHERE c.id_song = s.id_song), "
                    "(SELECT max(user_changed_classification_value) FROM continuous_classification_values c "
                    " WHERE c.id_song = s.id_song) FROM songs s ORDER BY s.id_song"));
                while (q.next())
                    rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return rows;
    }

    // Starts the program, waits until `ready` holds, then closes it as the
    // session would and waits for both programs to end.
    template <typename F> bool runUntil(F ready, int ms)
    {
        if (!m_app.start())
            return false;
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        while (!(done = ready()) && clock.elapsed() < ms && m_app.isRunning())
            QTest::qWait(200);
        return m_app.close() && done;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_home.isValid());

        m_music = path(U("música nueva"));
        QVERIFY(QDir().mkpath(m_music));
        const double r = 44100;
        const std::vector<std::vector<float>> music{
            AudioFixtures::sine(220, r, 8, 0.2), AudioFixtures::noise(r, 8, 0.7, 4),
            AudioFixtures::harmonicTone(330, 5, r, 8), AudioFixtures::scaled(AudioFixtures::noise(r, 8, 1, 5), 0.1),
            AudioFixtures::concat(AudioFixtures::sine(440, r, 4), AudioFixtures::noise(r, 4, 0.6, 6))};
        for (std::size_t i = 0; i < music.size(); ++i) {
            const QString wav = path(QStringLiteral("s%1.wav").arg(i));
            QVERIFY(AudioFixtures::writeWav(wav, music[i], 44100, 2));
            QVERIFY(AudioFixtures::encodeMp3(wav, m_music + QStringLiteral("/canción %1.mp3").arg(i),
                                             {U("--tt"), QStringLiteral("Canción %1").arg(i), U("--ta"),
                                              U("Artista"), U("--add-id3v2")}));
        }
        // The shipped tree, as the run command prepares it, and settings that name the folder.
        QVERIFY(m_app.prepare({m_music}));
    }

    void aFirstRunAnalysesAndDrawsEverySong()
    {
        const auto complete = [this] {
            return storedSongs().size() == 5 &&
                   files(QStringLiteral("resources/moodtrack"), QStringLiteral("[0-9]*.PNG")).size() == 5;
        };
        QVERIFY2(runUntil(complete, 240000), qPrintable(logLines().join(QLatin1Char('\n')).right(3000)));

        const QList<QVariantList> songs = storedSongs();
        QCOMPARE(songs.size(), 5);
        for (const QVariantList& s : songs) {
            QVERIFY(s[1].toString().startsWith(U("Canción ")));
            QVERIFY(s[2].toString().startsWith(m_music + QLatin1Char('/')));
            QCOMPARE(s[3].toInt(), 2);
            QVERIFY(s[4].toDouble() >= -1 && s[5].toDouble() <= 1);
            const int id = s[0].toInt();
            QVERIFY(QFile::exists(path(QStringLiteral("resources/mer_data/song_data_cache/%1.dat").arg(id))));
            QVERIFY(QFile::exists(path(QStringLiteral("resources/moodtrack/%1.PNG").arg(id))));
        }
        QCOMPARE(files(QStringLiteral("resources/mer_data/song_data_cache"), QStringLiteral("*.dat")).size(), 5);

        // Closed cleanly: the settings kept, the generator gone, no error but
        // the blacklist that no song needed.
        QSettings settings(m_app.settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Application Definitions/musicFolders")).toStringList(),
                 QStringList{m_music});
        QCOMPARE(settings.value(QStringLiteral("Application Definitions/playlistN")).toInt(), 20);
        QCOMPARE(m_app.generators().size(), 0);
        QStringList errors = logLines().filter(QRegularExpression(QStringLiteral("^ERROR ")));
        errors.erase(std::remove_if(errors.begin(), errors.end(),
                                    [](const QString& l) { return l.contains(kMissingBlacklist); }),
                     errors.end());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(files(QStringLiteral("resources/logs"), QStringLiteral("*.txt")).size(), 1);
        QCOMPARE(files(QStringLiteral("resources/logs/tracking"), QStringLiteral("*.txt")).size(), 1);
    }

    void theNextStartLoadsTheLibraryWithoutAnalysis()
    {
        const QList<QVariantList> before = storedSongs();
        QTest::qWait(1100); // a log file of its own: names are whole seconds
        const int tasksBefore = logLines().filter(QStringLiteral("[DiskIOBot::addTask]")).size();
        const int analysedBefore = logLines().filter(QStringLiteral("Finished song")).size();
        // Up a few seconds: time enough for any re-analysis to show.
        QElapsedTimer clock;
        clock.start();
        const auto upAWhile = [&] {
            return files(QStringLiteral("resources/logs"), QStringLiteral("*.txt")).size() == 2 &&
                   clock.elapsed() > 5000;
        };
        QVERIFY(runUntil(upAWhile, 60000));
        QCOMPARE(storedSongs(), before);
        QCOMPARE(logLines().filter(QStringLiteral("[DiskIOBot::addTask]")).size(), tasksBefore);
        QCOMPARE(logLines().filter(QStringLiteral("Finished song")).size(), analysedBefore);
        QCOMPARE(m_app.generators().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAcceptance)
#include "tst_acceptance.moc"
