// The tag reader: tags and length from real MP3s, the record handed over once
// through the event loop, the analysis hook's order and the tracking job.
#include "AudioHandler.h"

#include "AudioFixtures.h"
#include "Mp3Tags.h"
#include "SoundFiles.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Records what the tag reader asks of the analysis, in order.
struct AnalysisLog
{
    // Shared by the hook, the fake and some receivers, so one list shows how their steps
    // interleave.
    QStringList calls;
    // False makes predictMood() fail before it touches the record.
    bool succeed = true;
    double arousal = 0.25;
    double valence = -0.5;
};

// Stands in for the mood analysis. The hook makes a new one for each song and hands it over in a
// unique_ptr, so whatever a test checks afterwards has to live in the log and not in here.
class FakeAnalysis : public SongMoodAnalysis
{
public:
    FakeAnalysis(MusicInfo* mi, AnalysisLog* log) : mi(mi), log(log) {}
    bool predictMood() override
    {
        // Logged before the outcome is decided, so a failed prediction still shows as a call.
        log->calls << QStringLiteral("predict");
        if (!log->succeed)
            return false;
        mi->setArousal(log->arousal);
        mi->setValence(log->valence);
        return true;
    }
    void saveFeatureCache() override { log->calls << QStringLiteral("save"); }

private:
    MusicInfo* mi;
    // Borrowed: it points at the test object's member, which outlives the fake.
    AnalysisLog* log;
};

} // namespace

// Lets the format travel through a test data column and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(SoundFiles::Format)

class TestAudioHandlerTags : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Three seconds of tone, made once in initTestCase(); the MP3s of these tests are encoded from
    // it.
    QString wav;
    // The job strings the readers sent, in order; emptied before each test.
    QStringList jobs;
    AnalysisLog log;

    // Encodes the shared tone under `name`, with the tag options after the fixed bit rate. An
    // empty result means the encoder failed, which callers check before making a reader.
    QString mp3(const QString& name, const QStringList& tagOptions)
    {
        const QString path = dir.filePath(name);
        QStringList options{QStringLiteral("-b"), QStringLiteral("128")};
        options << tagOptions;
        if (!AudioFixtures::encodeMp3(wav, path, options))
            return QString();
        return path;
    }

    // A reader with the recording hooks; the caller connects before the event loop runs.
    // Like the worker, a receiver stores the record and gives it `storedId`;
    // below 0 it stays unstored (a file already in the library).
    AudioHandler* reader(const QString& path, int storedId = 5)
    {
        // Made without a parent or an owner here, because a reader deletes itself once it has
        // reported.
        auto* h = new AudioHandler(path, -1);
        // A direct connection sets the id while the signal is being emitted, so the reader finds
        // it when it goes on to the job. Connected first, it also runs before the receivers that a
        // test adds.
        if (storedId >= 0)
            connect(h, &AudioHandler::gotReady, h, [storedId](MusicInfo* mi) { mi->setId(storedId); },
                    Qt::DirectConnection);
        h->setTrackingJobSender([this](const QString& job) { jobs << job; });
        // Called when the reader wants an analysis, so "make" in the log marks that moment, not
        // the moment the hook was installed.
        h->setMoodAnalysis([this](MusicInfo* mi) {
            log.calls << QStringLiteral("make");
            return std::unique_ptr<SongMoodAnalysis>(new FakeAnalysis(mi, &log));
        });
        return h;
    }

    // Runs the event loop until the reader has reported, then once more so a
    // second report would show; returns the record (owned by the test).
    std::unique_ptr<MusicInfo> readOnce(AudioHandler* h, QSignalSpy& spy)
    {
        QPointer<AudioHandler> guard(h);
        // The QTest macros leave with a plain `return;`, which a function returning a value cannot
        // hold, so each sits in a lambda. A failure therefore ends only the lambda, and the count
        // is tested once more below.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000); }();
        QCoreApplication::processEvents();
        // Plain processEvents() calls can leave a deleteLater() pending outside a running event
        // loop, so the deferred deletes are sent by hand before the guard is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        [&] { QVERIFY2(guard.isNull(), "the reader deletes itself after reporting"); }();
        [&] { QCOMPARE(spy.count(), 1); }();
        // Without exactly one report there is no record to hand out; callers stop at their
        // QVERIFY(mi).
        if (spy.count() != 1)
            return nullptr;
        // The spy keeps the argument as a QVariant holding a MusicInfo*. constData() gives the
        // address of that pointer, hence the cast to a pointer to a pointer. The unique_ptr then
        // owns the record.
        return std::unique_ptr<MusicInfo>(*static_cast<MusicInfo* const*>(spy.at(0).at(0).constData()));
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy can only store arguments of a registered type, and readOnce() takes the
        // record from the spy.
        qRegisterMetaType<MusicInfo*>("MusicInfo*");
        QVERIFY(dir.isValid());
        wav = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(AudioFixtures::writeWav(wav, AudioFixtures::sine(440, 44100, 3.0), 44100, 2));
    }

    // Runs before every test function and every data row. The fresh log also sets `succeed` back
    // to true after a test that cleared it.
    void init()
    {
        jobs.clear();
        log = AnalysisLog();
    }

    void readsTagsAndDurationLater()
    {
        const QString path =
            mp3(QStringLiteral("full.mp3"),
                {U("--tt"), U("Morning Tide"), U("--ta"), U("The Quays"), U("--tl"), U("Harbour"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        // With -1 no receiver gives the record an id, so the id checked at the end is the one the
        // reader started with.
        AudioHandler* h = reader(path, -1);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        // Nothing happens before the caller returns to the event loop.
        QCOMPARE(spy.count(), 0);
        // Still the placeholder: the constructor has not read the tags.
        QCOMPARE(h->getMusicInfo()->title(), QStringLiteral("ND"));
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(mi->title(), QStringLiteral("Morning Tide"));
        QCOMPARE(mi->artist(), QStringLiteral("The Quays"));
        QCOMPARE(mi->album(), QStringLiteral("Harbour"));
        // No year or genre was given to the encoder, so both keep the placeholder.
        QCOMPARE(mi->year(), QStringLiteral("ND"));
        QCOMPARE(mi->genre(), QStringLiteral("ND"));
        QCOMPARE(mi->fileName(), path);
        QCOMPARE(mi->id(), -1);
        // lame pads a little; 3 s of audio reads within 0.1 s of 3.
        QVERIFY2(qAbs(mi->duration() - 3.0) < 0.1, qPrintable(QString::number(mi->duration())));
    }

    void analysisRunsAroundTheHandOver()
    {
        const QString path = mp3(QStringLiteral("analysed.mp3"), {U("--tt"), U("A"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        // reader() connects a receiver that sets id 5. The one below is connected later and so
        // runs after it, which makes 42 the id that the job carries.
        AudioHandler* h = reader(path);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        // The receiver stores the song and gives it its id before the job is built.
        connect(h, &AudioHandler::gotReady, this,
                [this](MusicInfo* mi) {
                    // Logged between "predict" and "save", which shows that the hand-over falls
                    // between the two.
                    log.calls << QStringLiteral("gotReady");
                    QCOMPARE(jobs.size(), 0);
                    // The predicted values are already filled in when the receiver runs, so it can
                    // store them with the song.
                    QCOMPARE(mi->predictedArousal(), 0.25);
                    QCOMPARE(mi->predictedValence(), -0.5);
                    mi->setId(42);
                },
                Qt::DirectConnection);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(log.calls, (QStringList{U("make"), U("predict"), U("gotReady"), U("save")}));
        QCOMPARE(mi->arousal(), 0.25);
        QCOMPARE(mi->valence(), -0.5);
        QCOMPARE(jobs.size(), 1);
        // Path, length and id joined by '|'. The length has up to six significant digits, the form
        // that jobText() checks with fixed numbers.
        QCOMPARE(jobs.at(0), path + U("|") + QString::number(mi->duration(), 'g', 6) + U("|42"));
    }

    void failedPredictionKeepsPlaceholders()
    {
        const QString path = mp3(QStringLiteral("unpredicted.mp3"), {U("--tt"), U("B"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        // Must be set before readOnce(): the fake reads it only when the event loop runs the
        // reader.
        log.succeed = false;
        AudioHandler* h = reader(path);
        // The worker's random placeholder values.
        h->getMusicInfo()->setArousal(0.7);
        h->getMusicInfo()->setValence(-0.1);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        // The fake left the record alone, so the values set above survive, and they are also taken
        // over as the predicted ones.
        QCOMPARE(mi->arousal(), 0.7);
        QCOMPARE(mi->valence(), -0.1);
        QCOMPARE(mi->predictedArousal(), 0.7);
        QCOMPARE(mi->predictedValence(), -0.1);
        // The cache is still saved and a job still sent after a failed prediction. "gotReady" is
        // missing only because no receiver here logs it.
        QCOMPARE(log.calls, (QStringList{U("make"), U("predict"), U("save")}));
        QCOMPARE(jobs.size(), 1);
    }

    void unstoredSongSendsNoJob()
    {
        const QString path = mp3(QStringLiteral("known.mp3"), {U("--tt"), U("K"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        // -1 leaves the record without an id, as when the file is already in the library.
        AudioHandler* h = reader(path, -1);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(mi->title(), QStringLiteral("K"));
        // Its image would be "-1.PNG", shared by every such song.
        QVERIFY(jobs.isEmpty());
    }

    // The formats beside MP3, tagged by TagLib as other taggers do: every
    // tag, year and genre too, and the length from the file's own header.
    void otherFormatsGiveTheirTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SoundFiles::Format>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("tagged");
        using F = SoundFiles::Format;
        QTest::newRow("FLAC") << U("a.flac") << F::Flac << 44100 << true;
        QTest::newRow("Ogg Vorbis") << U("b.ogg") << F::OggVorbis << 44100 << true;
        // Changes two things against the row before: the file ending and the sample rate.
        QTest::newRow("Ogg Vorbis as .oga") << U("c.oga") << F::OggVorbis << 22050 << true;
        QTest::newRow("Opus") << U("d.opus") << F::Opus << 48000 << true;
        QTest::newRow("WAV") << U("e.wav") << F::Wav << 44100 << true;
        // The rows without tags have names beyond ASCII, because the title is then taken from the
        // file name.
        QTest::newRow("FLAC without tags") << U("Sin título.flac") << F::Flac << 44100 << false;
        QTest::newRow("Opus without tags") << U("無題.opus") << F::Opus << 48000 << false;
    }
    void otherFormatsGiveTheirTags()
    {
        QFETCH(QString, name);
        QFETCH(SoundFiles::Format, format);
        QFETCH(int, rate);
        QFETCH(bool, tagged);
        const QString path = dir.filePath(name);
        QVERIFY(SoundFiles::write(path, format, AudioFixtures::sine(440, rate, 2.0), rate));
        if (tagged)
            QVERIFY(SoundFiles::tag(
                path, {U("Noche de río"), U("Ébano"), U("Orillas"), 1987, U("Bolero")}));
        AudioHandler* h = reader(path);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        // completeBaseName() drops only the last ending, so "Sin título.flac" should be titled
        // "Sin título".
        QCOMPARE(mi->title(), tagged ? U("Noche de río") : QFileInfo(name).completeBaseName());
        QCOMPARE(mi->artist(), tagged ? U("Ébano") : U("ND"));
        QCOMPARE(mi->album(), tagged ? U("Orillas") : U("ND"));
        QCOMPARE(mi->year(), tagged ? U("1987") : U("ND"));
        QCOMPARE(mi->genre(), tagged ? U("Bolero") : U("ND"));
        // Ten times tighter than for the MP3s, which lame pads.
        QVERIFY2(qAbs(mi->duration() - 2.0) < 0.01, qPrintable(QString::number(mi->duration())));
        QCOMPARE(log.calls, (QStringList{U("make"), U("predict"), U("save")}));
        QCOMPARE(jobs.size(), 1);
    }

    // An MP3 gives what it always gave: year and genre stay placeholders.
    void mp3KeepsItsFields()
    {
        // The year and genre really are in the file, so the two "ND" checks below show that they
        // are passed over, not that they are absent.
        const QString path =
            mp3(QStringLiteral("dated.mp3"), {U("--tt"), U("Dated"), U("--ty"), U("1999"),
                                              U("--tg"), U("Rock"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        AudioHandler* h = reader(path);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(mi->title(), U("Dated"));
        QCOMPARE(mi->year(), U("ND"));
        QCOMPARE(mi->genre(), U("ND"));
    }

    void missingAlbumStaysPlaceholder()
    {
        const QString path =
            mp3(QStringLiteral("noalbum.mp3"), {U("--tt"), U("Only"), U("--ta"), U("Two"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        AudioHandler* h = reader(path);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(mi->title(), QStringLiteral("Only"));
        QCOMPARE(mi->artist(), QStringLiteral("Two"));
        // A missing tag must not leave an empty text in the record.
        QCOMPARE(mi->album(), QStringLiteral("ND"));
    }

    void untitledFileIsNamedAfterItself_data()
    {
        QTest::addColumn<bool>("emptyTitleTag");
        QTest::newRow("no tag") << false;
        QTest::newRow("empty title") << true;
    }

    void untitledFileIsNamedAfterItself()
    {
        QFETCH(bool, emptyTitleTag);
        // The name with two dots shows that only ".mp3" is cut off and ".v2" stays in the title.
        const QString name = emptyTitleTag ? QStringLiteral("Canción vacía.v2.mp3")
                                           : QStringLiteral("雨の歌.mp3");
        const QString plain = mp3(QStringLiteral("plain.mp3"), {});
        QVERIFY(!plain.isEmpty());
        QByteArray bytes = TestFiles::read(plain);
        QVERIFY(!bytes.isEmpty());
        if (emptyTitleTag)
            bytes.prepend(Mp3Tags::id3v2(QByteArray(), 0));
        const QString path = dir.filePath(name);
        QVERIFY(TestFiles::write(path, bytes));
        AudioHandler* h = reader(path);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(mi->title(),
                 emptyTitleTag ? QStringLiteral("Canción vacía.v2") : QStringLiteral("雨の歌"));
        QCOMPARE(mi->artist(), QStringLiteral("ND"));
        // The length must still be found with the extra tag in front of the audio.
        QVERIFY(qAbs(mi->duration() - 3.0) < 0.1);
    }

    void nonAsciiFolderAndTags()
    {
        const QString sub = dir.filePath(QStringLiteral("Música/雨"));
        QVERIFY(QDir().mkpath(sub));
        const QString path = sub + QStringLiteral("/Canción.mp3");
        // Encoded straight to its path, since the test is about the folder as well as the file
        // name and the tags.
        QVERIFY(AudioFixtures::encodeMp3(wav, path,
                                         {U("-b"), U("128"), U("--tt"), U("Señor"), U("--ta"), U("Zoë"),
                                          U("--add-id3v2")}));
        AudioHandler* h = reader(path);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        QCOMPARE(mi->title(), QStringLiteral("Señor"));
        QCOMPARE(mi->artist(), QStringLiteral("Zoë"));
        QVERIFY(qAbs(mi->duration() - 3.0) < 0.1);
        QCOMPARE(jobs.size(), 1);
        // The job carries the path as it is, without escaping the accents or the blank-free
        // Japanese folder name.
        QVERIFY(jobs.at(0).startsWith(path + U("|")));
    }

    void unreadableFileReportsOnceWithPlaceholders_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QByteArray garbage;
        // A fixed formula gives the same bytes in each run: 13 for i = 0, then 7932 % 251 = 151
        // for i = 1. Values end at 250, so 0xFF, the byte that opens an MPEG frame, does not
        // occur.
        for (int i = 0; i < 4096; ++i)
            garbage.append(char((i * 7919 + 13) % 251));
        QTest::newRow("garbage") << garbage << true;
        QTest::newRow("text") << QByteArray("not music at all\n").repeated(100) << true;
    }

    void unreadableFileReportsOnceWithPlaceholders()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString path = dir.filePath(QStringLiteral("broken.mp3"));
        // All rows use the same file name, so the "missing" row relies on the file of an earlier
        // run being removed.
        QFile::remove(path);
        if (exists)
            QVERIFY(TestFiles::write(path, content));
        AudioHandler* h = reader(path);
        // A value to recognise later: it must come through unchanged when nothing can be read.
        h->getMusicInfo()->setArousal(0.3);
        QSignalSpy spy(h, &AudioHandler::gotReady);
        QCOMPARE(spy.count(), 0);
        auto mi = readOnce(h, spy);
        QVERIFY(mi);
        // Here the title stays "ND" and does not become "broken"; the file name is used only for a
        // file that could be read.
        QCOMPARE(mi->title(), QStringLiteral("ND"));
        QCOMPARE(mi->artist(), QStringLiteral("ND"));
        QCOMPARE(mi->album(), QStringLiteral("ND"));
        QCOMPARE(mi->duration(), 0.0);
        QCOMPARE(mi->arousal(), 0.3);
        QVERIFY(log.calls.isEmpty());
        // The receiver in reader() did give this record id 5, so it is not a missing id that holds
        // the job back.
        QVERIFY(jobs.isEmpty());
    }

    void stoppedReaderReportsNothing()
    {
        const QString path = mp3(QStringLiteral("stopped.mp3"), {U("--tt"), U("C"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        QPointer<AudioHandler> h = reader(path);
        QSignalSpy spy(h.data(), &AudioHandler::gotReady);
        // Stopped before the event loop has run, so the reading that is due there must find the
        // reader already stopped.
        h->stopProcessing();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QVERIFY(jobs.isEmpty());
        QVERIFY(log.calls.isEmpty());
        // A reader that does not report does not delete itself either, so the test has to.
        QVERIFY(!h.isNull());
        delete h.data();
    }

    void readerOnAWorkerThread()
    {
        const QString path = mp3(QStringLiteral("threaded.mp3"), {U("--tt"), U("T"), U("--add-id3v2")});
        QVERIFY(!path.isEmpty());
        QThread worker;
        QObject context;
        // Calls invoked on this object run in the worker's event loop, because that is the thread
        // it lives in.
        context.moveToThread(&worker);
        worker.start();
        // Counted up last in the receiver, after the two plain variables below are written. Once
        // the test thread reads 1 with loadAcquire(), it sees their values too.
        QAtomicInt reports;
        QThread* reportedOn = nullptr;
        MusicInfo* record = nullptr;
        // Created on the worker, as the analysis worker does; reported on its loop.
        QMetaObject::invokeMethod(&context, [&] {
            AudioHandler* h = reader(path);
            // Direct, so the slot runs on the thread that emits the signal, which is what
            // `reportedOn` records.
            connect(h, &AudioHandler::gotReady, h,
                    [&](MusicInfo* mi) {
                        reportedOn = QThread::currentThread();
                        record = mi;
                        reports.fetchAndAddOrdered(1);
                    },
                    Qt::DirectConnection);
        });
        QTRY_COMPARE_WITH_TIMEOUT(reports.loadAcquire(), 1, 10000);
        // Let the worker run its loop a while longer: still one report.
        QMetaObject::invokeMethod(&context, [] {}, Qt::BlockingQueuedConnection);
        worker.quit();
        // The job list is filled on the worker without a lock, so it is read only after that
        // thread has ended.
        QVERIFY(worker.wait(10000));
        QCOMPARE(reports.loadAcquire(), 1);
        QCOMPARE(reportedOn, &worker);
        std::unique_ptr<MusicInfo> mi(record);
        QCOMPARE(mi->title(), QStringLiteral("T"));
        QCOMPARE(jobs.size(), 1);
    }

    void jobText()
    {
        // Six significant digits turn 200.123456 into "200.123", and a whole 3 is written as "3"
        // with no decimals.
        MusicInfo mi(7, U("a"), U("t"), U("l"), U("y"), U("g"), U("/music/x y.mp3"), 200.123456, 0, 0);
        QCOMPARE(AudioHandler::trackingJob(mi), QStringLiteral("/music/x y.mp3|200.123|7"));
        mi.setDuration(3);
        // The formatter writes -1 like any other id; holding back the job of an unstored song is
        // not its task.
        mi.setId(-1);
        QCOMPARE(AudioHandler::trackingJob(mi), QStringLiteral("/music/x y.mp3|3|-1"));
    }
};

// Gives the tests a QCoreApplication, whose event loop the readers need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestAudioHandlerTags)
#include "tst_audiohandler_tags.moc"
