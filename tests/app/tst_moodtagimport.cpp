// Files that carry their arousal and valence in mood tags, imported by the
// real worker into a real library with the real analysis and shipped models:
// with both values valid they are the song's current values and the models'
// prediction its predicted ones; anything else, or the reading switched off,
// leaves the song where the prediction puts it.
#include "AudioFixtures.h"
#include "AudioHandler.h"
#include "DatabaseFixture.h"
#include "DiskIOBot.h"
#include "LogCapture.h"
#include "MERhandler.h"
#include "SQLiteDAOMusicInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Holds the shipped models, which each data row copies into its own working tree.
const QString kShipped = QStringLiteral(AFFECTUNE_RESOURCES_DIR "/mer_data/");
const QString kMerData = QStringLiteral("resources/mer_data/");

// Two separate arguments for lame, which is run without a shell. A value of 0.400 for
// AFFECTUNE_AROUSAL gives --tv and TXXX=AFFECTUNE_AROUSAL=0.400.
QStringList userText(const QString& key, const QString& value)
{
    return {QStringLiteral("--tv"), QStringLiteral("TXXX=%1=%2").arg(key, value)};
}

} // namespace

// One test run over many rows. Every row encodes the same audio, so the models' prediction is
// measured once and shared, and only the tags and the switch differ.
class TestMoodTagImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_music;
    QString m_wav;
    // 0.0 stands for not measured yet; the first row to run fills in both values.
    double m_predictedArousal = 0.0;
    double m_predictedValence = 0.0;

    // Gives each song a folder of its own, since the importer is handed a folder and must find
    // exactly one song in it. Returns an empty string if the encoding fails.
    QString mp3(const QString& name, const QStringList& tags)
    {
        const QString folder = m_music.filePath(name);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/song.mp3");
        if (!AudioFixtures::encodeMp3(m_wav, path,
                                      QStringList{QStringLiteral("-b"), QStringLiteral("128"),
                                                  QStringLiteral("--add-id3v2"),
                                                  QStringLiteral("--tt"), name} +
                                          tags))
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        // Song lists are recorded from a signal that a worker thread emits, which needs their
        // types known to Qt's meta-type system.
        MusicInfo::registerMetaTypes();
        QVERIFY(m_music.isValid());
        m_wav = m_music.filePath(QStringLiteral("tone.wav"));
        QVERIFY(AudioFixtures::writeWav(
            m_wav,
            AudioFixtures::concat(AudioFixtures::harmonicTone(220, 5, 44100, 2.0),
                                  AudioFixtures::noise(44100, 2.0, 0.3, 5)),
            44100));
        // Builds a new analysis for the song it is given and hands its ownership to the caller.
        AudioHandler::setDefaultMoodAnalysis(
            [](MusicInfo* mi) { return std::unique_ptr<SongMoodAnalysis>(new MERhandler(mi)); });
        AudioHandler::setDefaultTrackingJobSender({});
    }

    // The switch is global, so it is reset after every row, a failed one too, and cannot reach the
    // next.
    void cleanup() { AudioHandler::setDefaultReadsMoodTags(false); }

    void import_data()
    {
        // The switch, the lame arguments, whether the tagged values should become the current
        // ones, and a text the single warning must hold; an empty text means no warning at all.
        QTest::addColumn<bool>("reading");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("warning");

        const QStringList both =
            userText(QStringLiteral("AFFECTUNE_AROUSAL"), QStringLiteral("0.400")) +
            userText(QStringLiteral("AFFECTUNE_VALENCE"), QStringLiteral("-0.300"));
        QTest::newRow("both values") << true << both << true << QString();
        QTest::newRow("reading off") << false << both << false << QString();
        QTest::newRow("no mood tags") << true << QStringList() << false << QString();
        QTest::newRow("arousal only")
            << true << userText(QStringLiteral("AFFECTUNE_AROUSAL"), QStringLiteral("0.400"))
            << false << QStringLiteral("only one");
        QTest::newRow("valence only")
            << true << userText(QStringLiteral("AFFECTUNE_VALENCE"), QStringLiteral("-0.300"))
            << false << QStringLiteral("only one");
        // The valence is valid here but is not taken either: one bad value rejects the pair, and
        // the warning names the tag at fault.
        QTest::newRow("out of range")
            << true
            << userText(QStringLiteral("AFFECTUNE_AROUSAL"), QStringLiteral("1.500")) +
                   userText(QStringLiteral("AFFECTUNE_VALENCE"), QStringLiteral("-0.300"))
            << false << QStringLiteral("AFFECTUNE_AROUSAL");
        QTest::newRow("not a number")
            << true
            << userText(QStringLiteral("AFFECTUNE_AROUSAL"), QStringLiteral("0.400")) +
                   userText(QStringLiteral("AFFECTUNE_VALENCE"), QStringLiteral("sad"))
            << false << QStringLiteral("AFFECTUNE_VALENCE");
        // A decimal comma is refused, not read as 0 or 0.4.
        QTest::newRow("comma decimals")
            << true
            << userText(QStringLiteral("AFFECTUNE_AROUSAL"), QStringLiteral("0,400")) +
                   userText(QStringLiteral("AFFECTUNE_VALENCE"), QStringLiteral("-0.300"))
            << false << QStringLiteral("AFFECTUNE_AROUSAL");
    }

    void import()
    {
        QFETCH(bool, reading);
        QFETCH(QStringList, tags);
        QFETCH(bool, taken);
        QFETCH(QString, warning);

        // A new library for every row, so the song imported below is the only one stored in it.
        DatabaseFixture db;
        QVERIFY(db.isValid());
        QVERIFY(QDir().mkpath(QLatin1String(MERhandler::kCacheDir)));
        for (const QString& name : QDir(kShipped).entryList(QDir::Files))
            QVERIFY(QFile::copy(kShipped + name, kMerData + name));
        const QString path = mp3(QString::fromLatin1(QTest::currentDataTag()), tags);
        QVERIFY(!path.isEmpty());

        // What the models say of this audio, tags or not.
        if (m_predictedArousal == 0.0) {
            MusicInfo reference;
            reference.setFileName(path);
            QVERIFY(MERhandler(&reference).predictMood());
            m_predictedArousal = reference.arousal();
            m_predictedValence = reference.valence();
            // Were the prediction close to the tagged 0.4 and -0.3, the checks below could not
            // tell whether the tags were taken. Adding 0.3 is subtracting -0.3.
            QVERIFY(qAbs(m_predictedArousal - 0.4) > 0.01 && qAbs(m_predictedValence + 0.3) > 0.01);
        }

        LogCapture log;
        // Set before the worker starts, so the import already sees it.
        AudioHandler::setDefaultReadsMoodTags(reading);
        SQLiteDAOMusicInfo dao;
        DiskIOBot bot(&dao);
        // The bot is itself the thread object and would otherwise keep its slots in the thread
        // that made it. Moved to itself, it handles the queued addTask call in its own event loop.
        bot.moveToThread(&bot);
        QSignalSpy batches(&bot, &DiskIOBot::bathFinished);
        bot.start();
        QMetaObject::invokeMethod(&bot, "addTask", Qt::QueuedConnection,
                                  Q_ARG(QString, QFileInfo(path).path()));
        QTRY_COMPARE_WITH_TIMEOUT(batches.size(), 1, 60000);
        // The thread must have ended before the library is read here and before the bot is
        // destroyed.
        bot.quit();
        QVERIFY(bot.wait(10000));
        const MusicInfoList batch = batches.first().first().value<MusicInfoList>();
        QCOMPARE(batch.size(), 1);
        // The list carries plain pointers, so the test takes ownership of the song, and of the
        // stored row below.
        std::unique_ptr<MusicInfo> song(batch.first());

        const MusicInfoList stored = dao.getAllSongs();
        QCOMPARE(stored.size(), 1);
        std::unique_ptr<MusicInfo> row(stored.first());
        // The song handed out by the signal and the row read back from the library must both hold
        // the right values.
        for (const MusicInfo* mi : {song.get(), row.get()}) {
            QVERIFY(qAbs(mi->predictedArousal() - m_predictedArousal) < 1e-9);
            QVERIFY(qAbs(mi->predictedValence() - m_predictedValence) < 1e-9);
            // Taken tags give exactly 0.4. Otherwise the current value is the predicted one.
            QCOMPARE(mi->arousal(), taken ? 0.4 : mi->predictedArousal());
            QCOMPARE(mi->valence(), taken ? -0.3 : mi->predictedValence());
        }
        // Counts only the tag reader's warnings, so those from other parts of the import do not
        // disturb the result.
        const QStringList warnings = log.starting(QStringLiteral("WARN [MoodTagReader::read]"));
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(warning), qPrintable(warnings.first()));
        }
    }
};

QTEST_GUILESS_MAIN(TestMoodTagImport)
#include "tst_moodtagimport.moc"
