/*
 * Drives a real generator process over its local socket and judges it by what it leaves: images,
 * summaries, log lines, and the buffer, blacklist and running mark. The slots share one process
 * and one working directory and run in declaration order, so files and log lines of earlier slots
 * are still there; jobs therefore carry ids of their own, and counts are compared with one taken
 * before. Short songs give quick results, while the long ones keep the generator busy so that a
 * slot can ping it, start a rival or kill it in the middle of a job.
 */
#include "CurvewrightProcess.h"
#include "MusicInfo.h"
#include "TaksPersistenceManager.h"
#include "TestFiles.h"
#include "TirpipeMessage.h"
#include "TrackingImage.h"
#include "TrackingJob.h"
#include "TrackingMusic.h"
#include "TrackingSummary.h"
#include "WaitFor.h"

#include <QDir>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

#include <signal.h>
#include <sys/stat.h>


namespace {

// Relative, as the image and summary paths are: they resolve only once initTestCase has made
// m_work the current directory.
const QString kBuffer = QStringLiteral("resources/tirbuffer.txt");
const QString kBlacklist = QStringLiteral("resources/blacklist.txt");
// Names the job being drawn; written just after the job's start is logged.
const QString kRunningMark = QStringLiteral("resources/tirbuffer.running");

// Waits, spinning the event loop, until `done` holds or `ms` pass.
QImage::Format argb() { return QImage::Format_ARGB32; }

} // namespace

// The real Curvewright, in a working directory of its own, with its socket in
// a temporary folder of its own.
class TestCurvewright : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_tmp;
    // Must come after both folders: members are initialised in declaration order and this takes
    // their paths. Destruction runs the other way, so the generator goes before the folders it
    // works in.
    CurvewrightProcess m_generator{QStringLiteral(CURVEWRIGHT_BINARY), m_work.path(), m_tmp.path()};
    QProcess& m_process = m_generator.process();
    QString m_song, m_calm;
    std::vector<QString> m_long;

    QString socketDir() const { return m_generator.socketDir(); }
    QString socketPath() const { return m_generator.socketPath(); }
    QString image(int id) const { return QStringLiteral("resources/moodtrack/%1.PNG").arg(id); }
    QString summary(int id) const { return QStringLiteral("resources/moodtrack/%1.txt").arg(id); }
    QString music(const QString& name) const { return m_work.filePath(QStringLiteral("music/") + name); }

    bool start() { return m_generator.start(); }
    void kill() { m_generator.kill(); }
    QByteArray send(const QByteArray& bytes, int timeoutMs = 30000)
    {
        return m_generator.send(bytes, timeoutMs);
    }
    QByteArray sendJob(const QString& job) { return m_generator.sendJob(job); }

    QString log() const { return m_generator.log(); }
    // Counts occurrences over the whole log, including what earlier slots caused.
    int countInLog(const QString& text) const { return log().count(text); }

    // A missing file counts as one without lines, so a slot can ask for a job before the buffer or
    // blacklist has been created.
    QStringList lines(const QString& file) const
    {
        return QFile::exists(file) ? TestFiles::lines(file) : QStringList();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid() && m_tmp.isValid());
        // Has to come before the training, which writes its models to a relative path, and before
        // any slot uses the relative names above.
        QVERIFY(QDir::setCurrent(m_work.path()));
        QDir here;
        for (const char* dir : {"resources/mer_data", "resources/moodtrack", "resources/logs", "music"})
            QVERIFY(here.mkpath(QLatin1String(dir)));
        QVERIFY(TrackingMusic::trainTrackingModels(m_work.path()));
        m_song = music(QStringLiteral("calm then lively.mp3"));
        QVERIFY(TrackingMusic::writeSong(m_song, 16.0));
        // The lengths are 150, 151, 152 and 153 s; a job for m_long[i] has to state 150 + i to
        // match its file.
        for (int i = 0; i < 4; ++i) {
            m_long.push_back(music(QStringLiteral("long %1.mp3").arg(i)));
            QVERIFY(TrackingMusic::writeSong(m_long.back(), 150.0 + i));
        }
        QVERIFY(start());
    }

    void cleanupTestCase()
    {
        kill();
    }

    // Has to stay the first slot that sends a job: one finished job anywhere in the log ends its
    // wait, and match() takes the first "Quads:" line of the whole log.
    void aJobOverTheSocketDrawsItsImage()
    {
        const QString job = TrackingJob::format(m_song, 16.0, 7);
        QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        QVERIFY2(waitFor([&] { return countInLog(QStringLiteral("[TIRHandler::sDoJob] Finished job.")) >= 1; }, 60000),
                 qPrintable(log()));
        QVERIFY(QFile::exists(image(7)));
        QVERIFY(!lines(kBuffer).contains(job));

        const QImage png = QImage(image(7)).convertToFormat(argb());
        QCOMPARE(png.size(), QSize(431, 141));
        // The quadrants the log names are the colours drawn, and the background is clear.
        const QRegularExpressionMatch quads =
            QRegularExpression(QStringLiteral("Quads:\\s+\"([^\"]*)\"")).match(log());
        QVERIFY(quads.hasMatch());
        std::set<int> named;
        // Picks the digit between "|" and "]" of each segment, so "[0-0.37|3]" adds 3; the set
        // drops repeats.
        for (auto it = QRegularExpression(QStringLiteral("\\|(\\d)\\]")).globalMatch(quads.captured(1)); it.hasNext();)
            named.insert(it.next().captured(1).toInt());
        // The song has a calm and a lively half, which must show up as quadrants 3 and 1.
        // Otherwise the colour comparison below could pass on a song that was given one quadrant
        // throughout.
        QVERIFY2(named.count(1) && named.count(3), qPrintable(quads.captured(1).left(400)));
        // Index q holds the colour of quadrant q + 1: red, yellow, green, blue.
        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
        std::set<int> drawn;
        int clear = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb p = png.pixel(x, y);
                clear += qAlpha(p) == 0;
                // Only fully opaque pixels of exactly one of the colours count as drawn. The mask
                // drops the alpha byte, which is tested separately, and a pixel blended with
                // something else counts for no quadrant.
                for (int q = 0; q < 4; ++q)
                    if (qAlpha(p) == 255 && (p & 0xffffff) == (colours[q] & 0xffffff))
                        drawn.insert(q + 1);
            }
        // Of the 431 x 141 = 60771 pixels, more than 15192 must be fully transparent.
        QVERIFY(clear > png.width() * png.height() / 4);
        // Equality works both ways: no quadrant of the log is missing from the picture, and none
        // is drawn that the log does not name.
        QCOMPARE(drawn, named);
    }

    // The stretches beside the image are the runs of the segments it was
    // drawn from (the log's "Quads:" line), in time order, over the song.
    void aDrawnJobLeavesItsStretchesBesideTheImage()
    {
        // Remembered so that the log can be cut at this point below; otherwise match() would find
        // the "Quads:" line of an earlier job.
        const QString before = log();
        const QString job = TrackingJob::format(m_song, 16.0, 9);
        QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        // Waits for the job to leave the buffer as well as for the image, because the log is cut
        // and the summary read straight afterwards.
        QVERIFY2(waitFor([&] { return QFile::exists(image(9)) && !lines(kBuffer).contains(job); },
                         60000),
                 qPrintable(log().right(3000)));
        const QString own = log().mid(before.size());
        const QRegularExpressionMatch quads =
            QRegularExpression(QStringLiteral("Quads:\\s+\"([^\"]*)\"")).match(own);
        QVERIFY(quads.hasMatch());
        QVector<TrackingSummary::Stretch> runs;
        // Captures start, end and quadrant of each "[start-end|quadrant]" item. The start may hold
        // no "-", since that is where the end begins.
        for (auto it = QRegularExpression(QStringLiteral("\\[([^-\\]]+)-([^|]+)\\|(\\d)\\]"))
                           .globalMatch(quads.captured(1));
             it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const int q = m.captured(3).toInt();
            // A new run opens only when the quadrant changes, and its end is moved on with each
            // further segment. For example, [0-1|3][1-2|3][2-3|1] becomes 0-2 in quadrant 3 and
            // 2-3 in quadrant 1. The end, valence and arousal given here are placeholders; only
            // the end is filled in later.
            if (runs.isEmpty() || runs.last().quadrant != q)
                runs.append({m.captured(1).toDouble(), 0.0, q, 0.0, 0.0});
            runs.last().end = m.captured(2).toDouble();
        }
        // The mood changes halfway, so a single run would mean that the change was not seen.
        QVERIFY(runs.size() >= 2);

        TrackingSummary read;
        QVERIFY(TrackingSummary::read(9, read));
        QCOMPARE(TestFiles::lines(summary(9)).first(), QLatin1String(TrackingSummary::kFormatLine));
        QCOMPARE(read.stretches.size(), runs.size());
        for (int k = 0; k < runs.size(); ++k) {
            const TrackingSummary::Stretch& s = read.stretches[k];
            QCOMPARE(s.quadrant, runs[k].quadrant);
            // The log keeps six digits.
            QVERIFY2(qAbs(s.start - runs[k].start) < 1e-4 && qAbs(s.end - runs[k].end) < 1e-4,
                     qPrintable(QStringLiteral("%1: %2-%3").arg(k).arg(s.start).arg(s.end)));
            // A stretch's mean lies in its quadrant, as every window of it does.
            QCOMPARE(MusicInfo::quadrant(s.valence, s.arousal), s.quadrant);
        }
        // QCOMPARE compares doubles relative to their size, so against 0.0 only an exact zero
        // passes. The end is allowed a tiny rounding error instead.
        QCOMPARE(read.stretches.first().start, 0.0);
        QVERIFY(qAbs(read.stretches.last().end - 16.0) < 1e-9);
        // The columns are those of the image beside it in which the waveform
        // starts and (its last sample just before the end) ends.
        const QImage png = QImage(image(9)).convertToFormat(argb());
        // Becomes the first and last column holding a waveform pixel; both stay -1 when there is
        // none, which then shows in the failure message.
        int first = -1, last = -1;
        for (int x = 0; x < png.width(); ++x)
            for (int y = 0; y < png.height(); ++y) {
                const QColor c(png.pixel(x, y));
                // Full saturation and full value hold for pure hues such as the four quadrant
                // colours, and not for black, white or grey, so lines or text in those shades do
                // not widen the range.
                if (qAlpha(png.pixel(x, y)) == 255 && c.hsvSaturation() == 255 &&
                    c.value() == 255) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        const QString columns = QStringLiteral("columns %1-%2, drawn %3-%4")
                                    .arg(read.startColumn)
                                    .arg(read.endColumn)
                                    .arg(first)
                                    .arg(last);
        QVERIFY2(read.startColumn == first, qPrintable(columns));
        QVERIFY2(read.endColumn - last >= 0 && read.endColumn - last <= 1, qPrintable(columns));
        // A stretch is made of one or more windows, so there cannot be fewer windows than
        // stretches.
        QVERIFY(read.windows >= read.stretches.size());
        // Calm then lively: the mean of all windows lies between the halves.
        QVERIFY(read.meanArousal > read.stretches.first().arousal &&
                read.meanArousal < read.stretches.last().arousal);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(summary(9)).constData(), &st), 0);
        // The mask removes the file type bits; what is left must be read and write for the owner
        // alone.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // Queues about ten minutes of music as ids 100 to 103 and then sends the PING, which has to be
    // answered while that work is still going on.
    void pingIsAnsweredWhileJobsRun()
    {
        for (std::size_t i = 0; i < m_long.size(); ++i)
            QCOMPARE(sendJob(TrackingJob::format(m_long[i], 150.0 + double(i), 100 + int(i))),
                     QByteArray::fromHex("0001"));
        QCOMPARE(send(TirpipeMessage::encode(QStringLiteral("PING"))), QByteArray::fromHex("0001"));
        // 103 was sent last, so its missing image shows that jobs were still pending when the
        // answer came.
        QVERIFY2(!QFile::exists(image(103)), "the jobs ended before the answer came");
        // Lets the queue drain, so that the next slot's count of started jobs is not mixed with
        // these.
        QVERIFY(waitFor([&] { return QFile::exists(image(103)); }, 120000));
        // A PING is answered but must not be taken up as a job.
        QCOMPARE(countInLog(QStringLiteral("Received job:  \"PING\"")), 0);
    }

    void jobsForIdZeroRunTwice()
    {
        const int before = countInLog(QStringLiteral("[TIRHandler::sDoJob] Starting job."));
        QCOMPARE(sendJob(TrackingJob::format(m_song, 16.0, 0)), QByteArray::fromHex("0001"));
        // An ordinary job behind the one with id 0 serves as an end mark: once its image exists,
        // the runs queued before it have been started.
        QCOMPARE(sendJob(TrackingJob::format(m_song, 16.0, 10)), QByteArray::fromHex("0001"));
        QVERIFY(waitFor([&] { return QFile::exists(image(10)); }, 60000));
        // Two starts for id 0 and one for id 10.
        QCOMPARE(countInLog(QStringLiteral("[TIRHandler::sDoJob] Starting job.")) - before, 3);
        QVERIFY(QFile::exists(image(0)));
    }

    // Each row expects the same answer a good message gets: being answered says that the message
    // arrived, not that it became a job.
    void malformedMessagesAreAnsweredAndServingGoesOn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("answered");
        QTest::newRow("two fields") << TirpipeMessage::encode(QStringLiteral("/m/a.mp3|12")) << true;
        // The extra bar makes four fields where a job has three. Its last field, 11, is the id
        // whose image must not appear.
        QTest::newRow("a path with a bar") << TirpipeMessage::encode(m_song + QStringLiteral("|x|16|11")) << true;
        // Differs from the real "EXIT" only in case.
        QTest::newRow("EXIT-like words") << TirpipeMessage::encode(QStringLiteral("exit")) << true;
        QTest::newRow("random bytes") << QByteArray::fromHex("deadbeefcafe00112233445566778899") << true;
        QTest::newRow("a huge length") << QByteArray::fromHex("7fffffff0041") << true;
        QTest::newRow("null string") << QByteArray::fromHex("ffffffff") << true;
    }
    void malformedMessagesAreAnsweredAndServingGoesOn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, answered);
        // Compares whether an answer came with what the row expects, so a row could also ask for
        // silence.
        QCOMPARE(send(bytes) == QByteArray::fromHex("0001"), answered);
        // A PING after each bad message shows that the server still takes new connections, which
        // the process state alone would not tell.
        QCOMPARE(send(TirpipeMessage::encode(QStringLiteral("PING"))), QByteArray::fromHex("0001"));
        QCOMPARE(m_process.state(), QProcess::Running);
        QVERIFY(!QFile::exists(image(11)));
    }

    void emptyDurationStillMakesThreeFields()
    {
        // Written by hand to leave the middle field empty: the two bars still separate path,
        // duration and id.
        const QString job = m_song + QStringLiteral("||12");
        QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        // The doubled blanks are part of the logged text and must match exactly. An empty duration
        // is expected to be read as 0.
        QVERIFY(waitFor([&] { return log().contains(QStringLiteral(", dur:  0 , db id:  12")); }, 30000));
    }

    void filesThatGiveNoImageEndInTheBlacklist_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not music\n").repeated(500);
        // This content is written and then removed again before the job is sent, so the path names
        // no file by the time the generator looks.
        QTest::newRow("vanished") << QByteArray("gone");
    }
    void filesThatGiveNoImageEndInTheBlacklist()
    {
        QFETCH(QByteArray, content);
        // Static, so that each row gets an id and a path of its own (201, 202, 203) and cannot be
        // satisfied by the blacklist entry of the row before.
        static int id = 200;
        const QString path = music(QStringLiteral("bad %1.mp3").arg(++id));
        QVERIFY(TestFiles::write(path, content));
        if (QTest::currentDataTag() == QByteArray("vanished"))
            QFile::remove(path);
        // What an earlier run of the job left goes with the job given up.
        QVERIFY(TestFiles::write(summary(id), "left by an earlier run\n"));
        const QString job = TrackingJob::format(path, 16.0, id);
        QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        QVERIFY2(waitFor([&] { return lines(kBlacklist).contains(job); }, 60000), qPrintable(log().right(3000)));
        // Entering the blacklist and leaving the buffer are waited for separately, so the slot
        // does not depend on both files changing at the same moment.
        QVERIFY(waitFor([&] { return !lines(kBuffer).contains(job); }, 10000));
        QVERIFY(!QFile::exists(image(id)));
        QVERIFY(!QFile::exists(summary(id)));
        QVERIFY(log().contains(QStringLiteral("No tracking segments after 3 attempts")));
        // The library's reason, after the file's path.
        QVERIFY2(log().contains(QStringLiteral("WARN ")) &&
                     log().contains(QStringLiteral("[MERhandler::runWindowPredict] \"") + path + QStringLiteral(": ")),
                 qPrintable(log().right(2000)));
        // Giving up on a file must not end the process, which has further jobs to serve.
        QCOMPARE(m_process.state(), QProcess::Running);
    }

    // Segments but no picture: a length the plot cannot lay the waveform on.
    void jobsWhoseImageCannotBeDrawnEndInTheBlacklist_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::newRow("no length") << QString();
        QTest::newRow("a million seconds for sixteen") << QStringLiteral("1000000");
    }
    void jobsWhoseImageCannotBeDrawnEndInTheBlacklist()
    {
        QFETCH(QString, duration);
        static int id = 800;
        // Put together by hand because the duration is text here and may be empty: the first row
        // sends "path||801".
        const QString job =
            m_song + QLatin1Char('|') + duration + QLatin1Char('|') + QString::number(++id);
        QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        QVERIFY2(waitFor([&] { return lines(kBlacklist).contains(job); }, 60000),
                 qPrintable(log().right(3000)));
        QVERIFY(waitFor([&] { return !lines(kBuffer).contains(job); }, 10000));
        QVERIFY(!QFile::exists(image(id)));
        // Neither half of a result may stay behind: a blacklisted job has no image and no summary.
        QVERIFY(!QFile::exists(summary(id)));
        QVERIFY(log().contains(QStringLiteral("No tracking image could be drawn; blacklisting")));
        QCOMPARE(m_process.state(), QProcess::Running);
    }

    void namesBeyondAsciiAreFound()
    {
        int id = 300;
        for (const char* name : {"Canción de cuna.mp3", "雨の歌.mp3"}) {
            const QString path = music(QString::fromUtf8(name));
            // A copy of a song already known to give an image, so a failure here can only come
            // from the name.
            QVERIFY(QFile::copy(m_song, path));
            QCOMPARE(sendJob(TrackingJob::format(path, 16.0, ++id)), QByteArray::fromHex("0001"));
            QVERIFY2(waitFor([&] { return QFile::exists(image(id)); }, 60000), name);
        }
    }

    // Checks the socket and the folder around it, both as they are on disk while the generator
    // runs.
    void onlyItsUserMayConnect()
    {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(socketPath()).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        // Looks at the bits for group and others only; the owner's own bits are left open. The
        // folder below must be exactly 0700.
        QCOMPARE(int(st.st_mode & 077), 0);
        QCOMPARE(st.st_uid, ::getuid());
        // Nobody else can take the name either: the folder is the user's alone.
        QCOMPARE(::stat(QFile::encodeName(socketDir()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(st.st_uid, ::getuid());
    }

    // A second generator finds the first one's socket and leaves at once,
    // without touching the buffer the first one works off.
    void aSecondGeneratorLeavesTheFirstAlone()
    {
        // The long song keeps the first generator in the middle of a job, with 602 still queued,
        // while the second one starts and ends.
        const QString running = TrackingJob::format(m_long[3], 153.0, 601);
        const QString waiting = TrackingJob::format(m_song, 16.0, 602);
        for (const QString& job : {running, waiting})
            QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        QVERIFY(waitFor([&] { return log().contains(QStringLiteral("db id:  601")); }, 30000));
        QProcess second;
        // The same environment and working directory make the second process look for the same
        // socket and see the same buffer. With others it would simply run beside the first one and
        // prove nothing.
        second.setProcessEnvironment(m_process.processEnvironment());
        second.setWorkingDirectory(m_work.path());
        second.start(QStringLiteral(CURVEWRIGHT_BINARY), QStringList());
        QVERIFY(second.waitForFinished(20000));
        // Leaving is reported as exit code 1, not as success.
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(waitFor([&] { return QFile::exists(image(601)) && QFile::exists(image(602)); }, 120000));
        // The running mark of 601 lies in the shared folder while the second process starts; it
        // must not be taken for that of a job that died.
        QVERIFY(!lines(kBlacklist).contains(running));
        QCOMPARE(m_process.state(), QProcess::Running);
    }

    // A kill from outside while a job runs: that job is never tried again,
    // the others run after the restart.
    void aKillDuringAJobBlacklistsOnlyThatJob()
    {
        const QString running = TrackingJob::format(m_long[0], 150.0, 401);
        const QString waiting1 = TrackingJob::format(m_song, 16.0, 402);
        const QString waiting2 = TrackingJob::format(m_long[1], 151.0, 403);
        for (const QString& job : {running, waiting1, waiting2})
            QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        // The mark, not only the log line: a kill between the two would find no job to blame.
        QVERIFY(waitFor([&] {
            return log().contains(QStringLiteral("db id:  401")) && lines(kRunningMark).contains(running);
        }, 30000));
        kill();
        // Confirms that the kill came before the job could finish, as the slot is about an
        // interrupted job.
        QVERIFY(!QFile::exists(image(401)));
        QVERIFY(start());
        // Both waiting jobs were still in the buffer at the kill, so the restarted generator has
        // to find them there without their being sent again.
        QVERIFY(waitFor([&] { return QFile::exists(image(402)) && QFile::exists(image(403)); }, 120000));
        QVERIFY(lines(kBlacklist).contains(running));
        QVERIFY(waitFor([&] { return lines(kBuffer).isEmpty(); }, 10000));
        // Looked at once more after the restart: the killed job was not quietly drawn along with
        // the others.
        QVERIFY(!QFile::exists(image(401)));
    }

    // A job that runs twice (id 0) has left the buffer after its first run; a
    // kill during the second blames it, not the next job in the buffer.
    void aKillDuringTheSecondRunOfAnIdZeroJobBlamesThatJob()
    {
        // An earlier slot left an image for id 0, which would otherwise be mistaken for one made
        // by this slot's first run.
        QFile::remove(image(0));
        const QString twice = TrackingJob::format(m_long[1], 151.0, 0);
        const QString next = TrackingJob::format(m_song, 16.0, 701);
        // Earlier runs for id 0 are in the log already, so the second run here has begun only when
        // the count is two higher.
        const int before = countInLog(QStringLiteral("db id:  0 "));
        for (const QString& job : {twice, next})
            QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        // The first run clears its mark before the second logs its start.
        QVERIFY(waitFor([&] {
            return countInLog(QStringLiteral("db id:  0 ")) >= before + 2 && lines(kRunningMark).contains(twice);
        }, 60000));
        kill();
        QVERIFY(start());
        QVERIFY(waitFor([&] { return QFile::exists(image(701)); }, 60000));
        QVERIFY(lines(kBlacklist).contains(twice));
        // The job behind it was next in the buffer at the kill and must not be blamed in its
        // place.
        QVERIFY(!lines(kBlacklist).contains(next));
        // Its image from the first run goes with it.
        QVERIFY(!QFile::exists(image(0)));
    }

    // A kill between saving a job's image and clearing its mark leaves the
    // files made here by hand. The job was done when its image is a file
    // saved after the mark; otherwise it is the job that died, and an older
    // image of it goes: the song has a blacklisted job or an image, not both.
    void aKillAfterTheImageWasSavedCountsTheJobDone_data()
    {
        QTest::addColumn<bool>("olderImage");
        QTest::addColumn<bool>("savedDuringTheRun");
        QTest::addColumn<bool>("buffered");
        QTest::newRow("saved, none before") << false << true << true;
        QTest::newRow("saved, out of the buffer too") << false << true << false;
        QTest::newRow("saved over an older one") << true << true << true;
        QTest::newRow("an older one, not saved again") << true << false << true;
        QTest::newRow("none") << false << false << true;
    }
    void aKillAfterTheImageWasSavedCountsTheJobDone()
    {
        QFETCH(bool, olderImage);
        QFETCH(bool, savedDuringTheRun);
        QFETCH(bool, buffered);
        static int id = 900;
        const QString job = TrackingJob::format(m_song, 16.0, ++id);
        // QSaveFile writes a temporary file and renames it on commit, so saving over an older
        // image puts a new file in its place instead of changing the old one.
        const auto savePng = [&] {
            QSaveFile file(image(id));
            return file.open(QIODevice::WriteOnly) && QImage(431, 141, argb()).save(&file, "PNG") &&
                   file.commit();
        };
        // The generator must be down while the slot writes the buffer and the mark itself; a
        // running one would work on the same files.
        kill();
        if (olderImage)
            QVERIFY(savePng());
        TaksPersistenceManager store;
        if (buffered)
            store.persist(job);
        // Has to stand between the two saves: the mark records the state of the image before the
        // run, and a save after it is what tells a finished job from one that died.
        store.setRunningMark(job, TrackingImage::savedState(id));
        if (savedDuringTheRun)
            QVERIFY(savePng());
        QVERIFY(start());
        QVERIFY(waitFor([&] { return !lines(kBuffer).contains(job); }, 30000));
        // The outcome depends on the save after the mark alone. With an older image and no new
        // save, the job is blacklisted and the old image is gone; with a new save, the image stays
        // and nothing is blacklisted, buffered or not.
        QCOMPARE(lines(kBlacklist).contains(job), !savedDuringTheRun);
        QCOMPARE(QFile::exists(image(id)), savedDuringTheRun);
        // Done or given up: it never runs again.
        QCOMPARE(send(TirpipeMessage::encode(QStringLiteral("PING"))), QByteArray::fromHex("0001"));
        // The answered PING shows that the generator is past its start and serving, so a count of
        // 0 means that the job was not taken up again.
        QCOMPARE(countInLog(QStringLiteral("db id:  %1 ").arg(id)), 0);
    }

    // "EXIT" comes before a normal close: the interrupted job runs again.
    void aNormalCloseDuringAJobRunsItAgain()
    {
        const QString running = TrackingJob::format(m_long[2], 152.0, 501);
        const QString waiting = TrackingJob::format(m_song, 16.0, 502);
        for (const QString& job : {running, waiting})
            QCOMPARE(sendJob(job), QByteArray::fromHex("0001"));
        // The close must hit 501 while it runs, so the slot waits until the log names it; 152 s of
        // music leave time for the EXIT and the kill.
        QVERIFY(waitFor([&] { return log().contains(QStringLiteral("db id:  501")); }, 30000));
        // The EXIT is what sets this apart from the kills above: the same kill() follows, but the
        // job it interrupts must not be blamed.
        QCOMPARE(send(TirpipeMessage::encode(QStringLiteral("EXIT"))), QByteArray::fromHex("0001"));
        kill();
        QVERIFY(start());
        // 501 has to be drawn after the restart although it was interrupted, along with 502, which
        // had not had its turn.
        QVERIFY(waitFor([&] { return QFile::exists(image(501)) && QFile::exists(image(502)); }, 120000));
        QVERIFY(!lines(kBlacklist).contains(running));
        QVERIFY(waitFor([&] { return lines(kBuffer).isEmpty(); }, 10000));
    }

    // Last: it holds the server for its whole wait.
    void aConnectionThatSaysNothingIsLeftUnanswered()
    {
        // Nothing is written to the connection and no bytes may come back; the wait is set a
        // little above the default of 30000 ms.
        QCOMPARE(send(QByteArray(), 32000), QByteArray());
        // The silent client must cost only time: the next one is served as usual.
        QCOMPARE(send(TirpipeMessage::encode(QStringLiteral("PING"))), QByteArray::fromHex("0001"));
    }
};

// Runs with a QCoreApplication, so no display is needed; QImage works without a GUI application.
// The moc file has to be included because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCurvewright)
#include "tst_curvewright.moc"
