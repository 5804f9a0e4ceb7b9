// The player on real MP3s through Phonon's GStreamer back end with a sink that
// discards the sound: position ticks, pause, seek, stop and the end of the song.
#include "AudioHandler.h"

#include "AudioFixtures.h"
#include "SoundFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <phonon/MediaObject>

Q_DECLARE_METATYPE(SoundFiles::Format)

class TestAudioHandlerPlayback : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString shortSong;
    QString longSong;
#ifdef AFFECTUNE_REALTIME_SINK
    static constexpr bool realTime = true;
#else
    static constexpr bool realTime = false;
#endif

    static QString make(const QTemporaryDir& dir, const QString& name, double seconds)
    {
        const QString wav = dir.filePath(name + QStringLiteral(".wav"));
        const QString mp3 = dir.filePath(name + QStringLiteral(".mp3"));
        if (!AudioFixtures::writeWav(wav, AudioFixtures::sine(440, 44100, seconds), 44100, 2) ||
            !AudioFixtures::encodeMp3(wav, mp3))
            return QString();
        return mp3;
    }

private slots:
    void initTestCase()
    {
        // The back end reads the sink once per process: each build of this test runs one kind.
        qputenv("PHONON_GST_AUDIOSINK", realTime ? "fake" : "fakesink");
        QVERIFY(dir.isValid());
        shortSong = make(dir, QStringLiteral("short"), 3.0);
        longSong = make(dir, QStringLiteral("long"), 20.0);
        QVERIFY(!shortSong.isEmpty());
        QVERIFY(!longSong.isEmpty());
    }

    void playsToTheEnd()
    {
        // fakesink plays as fast as the CPU allows.
        if (realTime)
            QSKIP("runs with the fast sink");
        MusicInfo mi(5, QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("l"),
                     QStringLiteral("y"), QStringLiteral("g"), shortSong, 0, 0, 0);
        AudioHandler h(&mi);
        QSignalSpy finished(&h, &AudioHandler::finished);
        QSignalSpy pos(&h, &AudioHandler::playPosUpdated);
        QVERIFY(!h.isPlaying());
        h.play();
        QVERIFY(h.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        // Phonon rewinds with tick(0) before finishing.
        QVERIFY(!pos.isEmpty());
        QCOMPARE(pos.last().at(0).toReal(), 0.0);
        // A player leaves its record alone.
        QCOMPARE(mi.duration(), 0.0);
        QCOMPARE(mi.title(), QStringLiteral("t"));
    }

    // The formats beside MP3 through the same back end: each is found
    // (GStreamer's base and good plugins), decoded and played to its end.
    void otherFormatsPlayToTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SoundFiles::Format>("format");
        QTest::addColumn<int>("rate");
        QTest::newRow("FLAC") << QStringLiteral("p.flac") << SoundFiles::Format::Flac << 44100;
        QTest::newRow("Ogg Vorbis")
            << QStringLiteral("p.ogg") << SoundFiles::Format::OggVorbis << 44100;
        QTest::newRow("Opus") << QStringLiteral("p.opus") << SoundFiles::Format::Opus << 48000;
        QTest::newRow("WAV") << QStringLiteral("p.wav") << SoundFiles::Format::Wav << 44100;
    }
    void otherFormatsPlayToTheEnd()
    {
        if (realTime)
            QSKIP("runs with the fast sink");
        QFETCH(QString, name);
        QFETCH(SoundFiles::Format, format);
        QFETCH(int, rate);
        const QString path = dir.filePath(name);
        QVERIFY(SoundFiles::write(path, format, AudioFixtures::sine(440, rate, 3.0), rate));
        MusicInfo mi(8, QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("l"),
                     QStringLiteral("y"), QStringLiteral("g"), path, 0, 0, 0);
        AudioHandler h(&mi);
        Phonon::MediaObject* media = h.media();
        QSignalSpy finished(&h, &AudioHandler::finished);
        QSignalSpy total(media, &Phonon::MediaObject::totalTimeChanged);
        h.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(media->errorType(), Phonon::NoError);
        // The back end knew the song's length, so it decoded the stream itself.
        bool lengthKnown = false;
        for (const QList<QVariant>& t : qAsConst(total))
            lengthKnown = lengthKnown || qAbs(t.at(0).toLongLong() - 3000) < 100;
        QVERIFY(lengthKnown);
    }

    void ticksPausesSeeksAndStops()
    {
        // "fake" plays in real time, so the song is still running while it is handled.
        if (!realTime)
            QSKIP("runs with the real-time sink");
        MusicInfo mi(6, QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("l"),
                     QStringLiteral("y"), QStringLiteral("g"), longSong, 0, 0, 0);
        AudioHandler h(&mi);
        Phonon::MediaObject* media = h.media();
        QVERIFY(media);
        QSignalSpy pos(&h, &AudioHandler::playPosUpdated);
        QSignalSpy finished(&h, &AudioHandler::finished);
        h.play();
        QTRY_VERIFY_WITH_TIMEOUT(media->state() == Phonon::PlayingState && media->totalTime() > 0,
                                 30000);
        QVERIFY(qAbs(media->totalTime() - 20000) < 200);
        // A tick: a position in seconds, past the start and within the song.
        QTRY_VERIFY_WITH_TIMEOUT(!pos.isEmpty() && pos.last().at(0).toReal() > 0.0, 30000);
        const qreal ticked = pos.last().at(0).toReal();
        QVERIFY2(ticked < 20.0, qPrintable(QString::number(ticked)));
        QVERIFY(qAbs(ticked - media->currentTime() / 1000.0) < 1.5);

        h.pause();
        QVERIFY(!h.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::PausedState, 30000);

        h.seek(0.5);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(media->currentTime() - 10000) < 500, 30000);
        h.seek(0.75);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(media->currentTime() - 15000) < 500, 30000);

        pos.clear();
        h.stop();
        QVERIFY(!h.isPlaying());
        QCOMPARE(pos.count(), 1);
        QCOMPARE(pos.at(0).at(0).toReal(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::StoppedState, 30000);
        QCOMPARE(finished.count(), 0);
    }

    void stoppedPlayerEmitsNothing()
    {
        if (!realTime)
            QSKIP("runs with the real-time sink");
        MusicInfo mi(7, QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("l"),
                     QStringLiteral("y"), QStringLiteral("g"), shortSong, 0, 0, 0);
        AudioHandler h(&mi);
        Phonon::MediaObject* media = h.media();
        QSignalSpy finished(&h, &AudioHandler::finished);
        QSignalSpy pos(&h, &AudioHandler::playPosUpdated);
        h.stopProcessing();
        h.play();
        // Past two tick intervals, then to the end: neither reaches the handler's signals.
        QTRY_VERIFY_WITH_TIMEOUT(media->state() == Phonon::PlayingState &&
                                     media->currentTime() > 1200,
                                 30000);
        QTRY_COMPARE_WITH_TIMEOUT(media->state(), Phonon::StoppedState, 30000);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(pos.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAudioHandlerPlayback)
#include "tst_audiohandler_playback.moc"
