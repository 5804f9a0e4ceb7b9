// A folder of mixed formats through the real Affectune, headless, and a real
// Curvewright: MP3s by lame, FLAC, Ogg Vorbis, Opus and WAV by libsndfile,
// tagged by TagLib, beside names in upper case and files that are no music.
// With the format switch on, every file the walk's name rule takes is stored
// with its tags, its predicted values, its feature cache and its tracking
// image; with it off, the same folder gives its MP3s only, as before.
#include "AffectuneProcess.h"
#include "AudioFixtures.h"
#include "SoundFiles.h"
#include "TestFiles.h"
#include "TrackingMusic.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

const QString kMissingBlacklist =
    QStringLiteral("[TaksPersistenceManager::getBacklist] Could not open the file "
                   "'resources/blacklist.txt' for reading.");

// One song of the folder as the test wrote it.
struct Song
{
    QString name;
    QString title;
    QString artist;
    QString year;  // what the library keeps: MP3s keep no year
    QString genre; // nor a genre
    double seconds;
};

// A row of the songs table, with both axes' predicted and current values.
struct Stored
{
    int id = -1;
    QString title, artist, year, genre;
    double duration = 0;
    int axes = 0;
    double predictedArousal = 0, predictedValence = 0;
};

QMap<QString, Stored> storedSongs(const QString& dbPath)
{
    QMap<QString, Stored> rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral(
                "SELECT s.id_song, s.file_name, s.song_title, a.artist_name, s.song_year, "
                "g.genre_name, s.song_duration, "
                "(SELECT count(*) FROM continuous_classification_values c WHERE c.id_song = "
                "s.id_song), "
                "(SELECT c.classification_value FROM continuous_classification_values c "
                " WHERE c.id_song = s.id_song AND c.id_axis = 1), "
                "(SELECT c.classification_value FROM continuous_classification_values c "
                " WHERE c.id_song = s.id_song AND c.id_axis = 2) "
                "FROM songs s, artists a, genres g "
                "WHERE s.id_artist = a.id_artist AND s.id_genre = g.id_genre"));
            while (q.next())
                rows.insert(q.value(1).toString(),
                            {q.value(0).toInt(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString(), q.value(6).toDouble(),
                             q.value(7).toInt(), q.value(8).toDouble(), q.value(9).toDouble()});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return rows;
}

} // namespace

class TestMixedFormats : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_music;
    QList<Song> m_mp3s;
    QList<Song> m_others;

    bool writeMp3(const Song& s, const std::vector<float>& music)
    {
        const QString wav = m_scratch.filePath(QStringLiteral("lame-input.wav"));
        return AudioFixtures::writeWav(wav, music, 44100, 2) &&
               AudioFixtures::encodeMp3(wav, m_music + QLatin1Char('/') + s.name,
                                        {U("--tt"), s.title, U("--ta"), s.artist, U("--ty"),
                                         U("2001"), U("--tg"), U("Rock"), U("--add-id3v2")});
    }

    bool writeOther(const Song& s, SoundFiles::Format format, const std::vector<float>& music,
                    int rate)
    {
        const QString path = m_music + QLatin1Char('/') + s.name;
        return SoundFiles::write(path, format, music, rate) &&
               SoundFiles::tag(path, {s.title, s.artist, U("Mezcla"), s.year.toInt(), s.genre});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        m_music = m_scratch.filePath(U("música mezclada"));
        QVERIFY(QDir().mkpath(m_music));
        using F = SoundFiles::Format;
        const auto music = [](double seconds, int rate) {
            return TrackingMusic::calmThenLively(seconds, rate);
        };
        // The FLAC and the WAV hold the very same samples.
        const std::vector<float> river = music(12, 44100);
        m_mp3s = {{U("01 Alba.mp3"), U("Alba"), U("Coro"), U("ND"), U("ND"), 10},
                  {U("02 Ocaso.mp3"), U("Ocaso"), U("Coro"), U("ND"), U("ND"), 9}};
        QVERIFY(writeMp3(m_mp3s[0], music(10, 44100)));
        QVERIFY(writeMp3(m_mp3s[1], AudioFixtures::scaled(music(9, 44100), 0.5)));
        const QList<std::tuple<Song, F, int, std::vector<float>>> others = {
            {{U("03 Río.flac"), U("Río"), U("Ébano"), U("1987"), U("Bolero"), 12},
             F::Flac,
             44100,
             river},
            {{U("04 Río.wav"), U("Río (WAV)"), U("Ébano"), U("1987"), U("Bolero"), 12},
             F::Wav,
             44100,
             river},
            {{U("05 Noche.ogg"), U("Noche"), U("Luna"), U("1995"), U("Jazz"), 11},
             F::OggVorbis,
             44100,
             music(11, 44100)},
            {{U("06 Viento.opus"), U("Viento"), U("Luna"), U("2020"), U("Ambient"), 10},
             F::Opus,
             48000,
             music(10, 48000)},
            {{U("07 Marea.oga"), U("Marea"), U("Sal"), U("2011"), U("Folk"), 9},
             F::OggVorbis,
             22050,
             music(9, 22050)}};
        for (const auto& [song, format, rate, samples] : others) {
            QVERIFY(writeOther(song, format, samples, rate));
            m_others << song;
        }
        // Upper-case names, which the MP3 rule never took, and files that are no music.
        QVERIFY(writeOther({U("08 Grito.FLAC"), U("Grito"), U("Sal"), U("2011"), U("Folk"), 8},
                           F::Flac, music(8, 44100), 44100));
        QVERIFY(writeMp3({U("09 Trueno.MP3"), U("Trueno"), U("Sal"), {}, {}, 8}, music(8, 44100)));
        QVERIFY(TestFiles::write(m_music + U("/notas.txt"), "not music\n"));
        QVERIFY(TestFiles::write(m_music + U("/portada.flac.jpg"), QByteArray(4000, '\x7f')));
        QVERIFY(QFile::remove(m_scratch.filePath(QStringLiteral("lame-input.wav"))));
    }

    void importsTheFormatsTheSwitchTakes_data()
    {
        QTest::addColumn<bool>("moreFormats");
        QTest::newRow("switch on") << true;
        QTest::newRow("switch off") << false;
    }
    void importsTheFormatsTheSwitchTakes()
    {
        QFETCH(bool, moreFormats);
        QTemporaryDir work, home;
        QVERIFY(work.isValid() && home.isValid());
        AffectuneProcess app(work.path(), home.path());
        QVERIFY(app.prepare({m_music}));
        {
            QSettings settings(app.settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Application Definitions/moreFormats"), moreFormats);
        }
        const QList<Song> expected = moreFormats ? m_mp3s + m_others : m_mp3s;
        const QString db = work.filePath(QStringLiteral("resources/mood.db"));
        const QDir images(work.filePath(QStringLiteral("resources/moodtrack")));
        const auto complete = [&] {
            return storedSongs(db).size() == expected.size() &&
                   images.entryList({QStringLiteral("[0-9]*.PNG")}, QDir::Files).size() ==
                       expected.size();
        };
        QVERIFY(app.start());
        // Well inside Qt Test's 300 s per test function, which would abort
        // and leave the programs running.
        QElapsedTimer clock;
        clock.start();
        while (!complete() && clock.elapsed() < 200000 && app.isRunning())
            QTest::qWait(250);
        // Time for a file taken by mistake to show up too.
        QTest::qWait(3000);
        QVERIFY2(app.close(), "closes cleanly");
        QVERIFY2(complete(), qPrintable(app.logLines().join(QLatin1Char('\n')).right(4000)));

        const QMap<QString, Stored> stored = storedSongs(db);
        QCOMPARE(stored.size(), expected.size());
        for (const Song& s : expected) {
            const QString path = m_music + QLatin1Char('/') + s.name;
            QVERIFY2(stored.contains(path), qPrintable(path));
            const Stored& r = stored[path];
            QCOMPARE(r.title, s.title);
            QCOMPARE(r.artist, s.artist);
            QCOMPARE(r.year, s.year);
            QCOMPARE(r.genre, s.genre);
            QVERIFY2(qAbs(r.duration - s.seconds) < 0.1, qPrintable(s.name));
            QCOMPARE(r.axes, 2);
            QVERIFY(qAbs(r.predictedArousal) <= 1 && qAbs(r.predictedValence) <= 1);
            QVERIFY2(QFile::exists(work.filePath(
                         QStringLiteral("resources/mer_data/song_data_cache/%1.dat").arg(r.id))),
                     qPrintable(s.name));
            const QImage image(images.filePath(QStringLiteral("%1.PNG").arg(r.id)));
            QCOMPARE(image.size(), QSize(431, 141));
        }
        if (moreFormats) {
            // The same samples as FLAC and as WAV: one prediction, which a
            // placeholder position would not give twice.
            const Stored& flac = stored[m_music + U("/03 Río.flac")];
            const Stored& wav = stored[m_music + U("/04 Río.wav")];
            QVERIFY(qAbs(flac.predictedArousal - wav.predictedArousal) < 1e-4);
            QVERIFY(qAbs(flac.predictedValence - wav.predictedValence) < 1e-4);
        }
        QVERIFY(
            !QFile::exists(work.filePath(QStringLiteral("resources/blacklist.txt"))) ||
            TestFiles::lines(work.filePath(QStringLiteral("resources/blacklist.txt"))).isEmpty());
        QStringList errors = app.logLines().filter(QRegularExpression(QStringLiteral("^ERROR ")));
        errors.erase(std::remove_if(errors.begin(), errors.end(),
                                    [](const QString& l) { return l.contains(kMissingBlacklist); }),
                     errors.end());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestMixedFormats)
#include "tst_mixedformats.moc"
