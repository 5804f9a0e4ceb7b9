// The format switch on the real data source, worker, database and
// Curvewright: given before the library starts, the first import follows
// it; turned on later, the folders are walked again and only the files of
// the other formats are read; turned off, nothing leaves the library.
#include "AudioFixtures.h"
#include "DataSource.h"
#include "LogCapture.h"
#include "SoundFiles.h"
#include "TIRProcessSingleton.h"
#include "TestFiles.h"
#include "TrackingFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TestFormatSwitch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_socketDir;
    LogCapture m_log;
    QString m_lib;

    QString lib(const char* rel) const { return m_lib + QLatin1Char('/') + U(rel); }

    // Songs by file name, with their ids.
    QMap<QString, int> library(const DataSource& ds) const
    {
        QMap<QString, int> songs;
        for (const MusicInfo* mi : ds.getMusicList())
            songs.insert(QFileInfo(mi->fileName()).fileName(), mi->id());
        return songs;
    }

    int readCount(const QString& file) const
    {
        return m_log.messages(QStringLiteral("INFO"))
            .filter(QStringLiteral("[DiskIOBot::audioHandlerGotReady] Finished song"))
            .filter(file)
            .size();
    }

    // A fresh library (no database yet) in a working directory of its own.
    void freshLibrary() { QFile::remove(QStringLiteral("resources/mood.db")); }

private slots:
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        QVERIFY(m_work.isValid() && m_socketDir.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_socketDir.path()));
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));

        m_lib = m_work.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(m_lib + QStringLiteral("/deeper")));
        const std::vector<float> song = AudioFixtures::concat(
            AudioFixtures::harmonicTone(220, 6, 48000, 4), AudioFixtures::noise(48000, 4, 0.5, 2));
        const QString wav = m_work.filePath(QStringLiteral("input.wav"));
        QVERIFY(AudioFixtures::writeWav(wav, song, 48000, 2));
        QVERIFY(AudioFixtures::encodeMp3(wav, lib("a.mp3"), {U("--tt"), U("A"), U("--add-id3v2")}));
        QVERIFY(SoundFiles::write(lib("b.flac"), SoundFiles::Format::Flac, song, 48000));
        QVERIFY(SoundFiles::write(lib("deeper/c.opus"), SoundFiles::Format::Opus, song, 48000));
        QVERIFY(SoundFiles::tag(lib("b.flac"), {U("B"), {}, {}, 0, {}}));
        QVERIFY(SoundFiles::tag(lib("deeper/c.opus"), {U("C"), {}, {}, 0, {}}));
    }

    void cleanupTestCase()
    {
        if (TIRProcessSingleton* client = TIRProcessSingleton::getInstance())
            client->terminate();
        QVERIFY(TrackingFixture::curvewrightChildren().isEmpty());
    }

    // Waits stay at 60 s: a failing QTRY waits twice more, and Qt Test ends a
    // test function that runs past 300 s with a fatal error.

    // As at a start: the settings reach the data source before its worker
    // has started, so the first import takes every format, each file once.
    void theFirstImportFollowsTheSwitch()
    {
        freshLibrary();
        DataSource ds;
        ds.setMusicFolders({m_lib});
        ds.setMoreFormats(true);
        QTRY_COMPARE_WITH_TIMEOUT(ds.getMusicList().size(), 3, 60000);
        QTest::qWait(500);
        QCOMPARE(library(ds).keys(), (QStringList{U("a.mp3"), U("b.flac"), U("c.opus")}));
        for (const char* f : {"a.mp3", "b.flac", "c.opus"})
            QCOMPARE(readCount(U(f)), 1);
        ds.stopWork();
    }

    void turnedOnLaterTheFoldersAreWalkedAgain()
    {
        freshLibrary();
        DataSource ds;
        ds.setMusicFolders({m_lib});
        QTRY_COMPARE_WITH_TIMEOUT(ds.getMusicList().size(), 1, 60000);
        // Time for a file taken by mistake to show up too.
        QTest::qWait(1000);
        const QMap<QString, int> before = library(ds);
        QCOMPARE(before.keys(), QStringList{U("a.mp3")});
        const int mp3Reads = readCount(U("a.mp3"));

        ds.setMoreFormats(true);
        QTRY_COMPARE_WITH_TIMEOUT(ds.getMusicList().size(), 3, 60000);
        QTest::qWait(500);
        const QMap<QString, int> after = library(ds);
        QCOMPARE(after.keys(), (QStringList{U("a.mp3"), U("b.flac"), U("c.opus")}));
        // The MP3 kept its record and was not read again.
        QCOMPARE(after.value(U("a.mp3")), before.value(U("a.mp3")));
        QCOMPARE(readCount(U("a.mp3")), mp3Reads);

        // Turned off, nothing leaves; turned on again, nothing new is read.
        ds.setMoreFormats(false);
        ds.setMoreFormats(true);
        QTest::qWait(2000);
        QCOMPARE(library(ds), after);
        QCOMPARE(readCount(U("b.flac")), 2); // once per test of this file
        ds.stopWork();
    }
};

QTEST_GUILESS_MAIN(TestFormatSwitch)
#include "tst_formatswitch.moc"
