/*
 * Runs TaksPersistenceManager against real files and compares the bytes left in the buffer and the
 * blacklist, along with the log lines written on the way. init() gives each test, and each data
 * row, a new directory and log capture, so a test states the starting content of the files itself.
 * Most tests are table driven: a row holds the files before, the call's arguments, the files after
 * and the expected result. TaskBufferDir::absent() stands for a file that does not exist, which
 * the tests keep apart from an empty one.
 */
#include "LogCapture.h"
#include "QsLog.h"
#include "TaksPersistenceManager.h"
#include "TaskBufferDir.h"
#include "TaskBufferKit.h"

#include <QTextCodec>
#include <QtTest>

#include <memory>

using namespace TaskBufferKit;

namespace {

// Makes Qt take a legacy 8-bit codec for the locale's.
class LocaleCodec
{
public:
    // The previous codec is saved before the new one is set. codecForName() gives null for an
    // unknown name, so the caller checks the name first.
    explicit LocaleCodec(const QByteArray& name) : m_previous(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(name));
    }
    // The locale codec is a process-wide setting; putting it back keeps later rows and tests
    // unaffected, also after a failed check.
    ~LocaleCodec() { QTextCodec::setCodecForLocale(m_previous); }

private:
    // Borrowed, since Qt owns its codecs.
    QTextCodec* m_previous;
};

} // namespace

class TestTaskBuffer : public QObject
{
    Q_OBJECT

private slots:
    // The tests compare INFO lines, so the threshold must let them through.
    void initTestCase() { QsLogging::Logger::instance().setLoggingLevel(QsLogging::TraceLevel); }

    void init()
    {
        m_dir = std::make_unique<TaskBufferDir>();
        QVERIFY(m_dir->isValid());
        m_log = std::make_unique<LogCapture>();
    }

    // Undoes init() in reverse order: the capture ends first, then the directory goes.
    void cleanup()
    {
        m_log.reset();
        m_dir.reset();
    }

    void appendsOneLinePerTask_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QByteArray>("after");
        // Tasks that must be refused with an ERROR line: those containing a line feed, and the
        // empty one.
        QTest::addColumn<QStringList>("spanning");

        // Written as it is, this task would read back as two.
        const QString lineBreak = QStringLiteral("/music/two\nlines.mp3|12.5|7");
        // Both operations append by the same rules to different files, so the same rows serve for
        // both.
        for (const char* operation : {"persist", "addToBlacklist"}) {
            // Adds the row, fills in its first column and hands back the row for the others. The
            // return type is spelled out because plain auto would drop the reference and ask for a
            // copy.
            auto row = [operation](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", operation, name) << QString::fromLatin1(operation);
            };
            row("creates the file") << TaskBufferDir::absent() << QStringList{QStringLiteral("A")}
                                    << QByteArray("A\n") << QStringList();
            row("keeps the order")
                << QByteArray("A\n") << QStringList{QStringLiteral("B"), QStringLiteral("C")}
                << QByteArray("A\nB\nC\n") << QStringList();
            // Without the line feed put in first, the two tasks would merge into one line "AB".
            row("ends a torn last line first")
                << QByteArray("A") << QStringList{QStringLiteral("B")} << QByteArray("A\nB\n")
                << QStringList();
            // A blank line would be taken for the job that was running.
            row("empty task refused") << QByteArray("A\n") << QStringList{QString()}
                                      << QByteArray("A\n") << QStringList{QString()};
            row("bar in a path is plain text")
                << TaskBufferDir::absent()
                << QStringList{QStringLiteral("/music/AC|DC - T.N.T.mp3|215|4"),
                               QStringLiteral("/music/b.mp3|1|5")}
                << QByteArray("/music/AC|DC - T.N.T.mp3|215|4\n/music/b.mp3|1|5\n")
                << QStringList();
            row("non-ASCII paths in UTF-8")
                << TaskBufferDir::absent() << QStringList{kCancion, kAme}
                << utf8Lines({kCancion, kAme}) << QStringList();
            // Only a line feed separates tasks, so the carriage return must survive unchanged.
            row("carriage return is plain text")
                << TaskBufferDir::absent() << QStringList{QStringLiteral("/music/a\rb.mp3|1|2")}
                << QByteArray("/music/a\rb.mp3|1|2\n") << QStringList();
            // A refused task must not stop the one after it: B is still appended.
            row("line break refused, the others kept")
                << QByteArray("A\n") << QStringList{lineBreak, QStringLiteral("B")}
                << QByteArray("A\nB\n") << QStringList{lineBreak};
        }
    }
    void appendsOneLinePerTask()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, before);
        QFETCH(QStringList, tasks);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, spanning);
        const bool toBuffer = operation == QLatin1String("persist");
        const QString file = toBuffer ? kBuffer : kBlacklist;
        const QString other = toBuffer ? kBlacklist : kBuffer;
        QVERIFY(TaskBufferDir::setState(file, before));

        QStringList expectedInfo;
        // The INFO line is expected for a refused task as well; the ERROR lines checked further
        // down are what tells it apart.
        for (const QString& task : tasks) {
            run(operation, task);
            expectedInfo << (toBuffer ? persisted(task) : blacklisted(task));
        }

        QCOMPARE(TaskBufferDir::state(file), after);
        // The other file was not set up, so it must still be missing after the calls.
        QCOMPARE(TaskBufferDir::state(other), TaskBufferDir::absent());
        QCOMPARE(m_log->messages(QStringLiteral("INFO")), expectedInfo);
        QStringList expectedErrors;
        for (const QString& task : spanning)
            expectedErrors << refused(operation, task);
        QCOMPARE(m_log->messages(QStringLiteral("ERROR")), expectedErrors);

        // What was written reads back as the same tasks.
        QStringList lines = QString::fromUtf8(after).split(QLatin1Char('\n'));
        // The content ends in a line feed, so split() leaves an empty piece that is no task:
        // "A\nB\n" gives A, B and an empty string.
        lines.removeLast();
        // Comes after the log checks, because reading adds INFO lines of its own.
        QCOMPARE(run(toBuffer ? QStringLiteral("getAll") : QStringLiteral("getBacklist")), lines);
    }

    void getBacklistReadsEveryLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        // A line feed ends a line and does not begin another: no bytes give no lines, "\n" gives
        // one empty line, and "T1\n\nT2\n\n" gives four. A last line without a line feed still
        // counts.
        QTest::newRow("empty file") << QByteArray("") << QStringList();
        QTest::newRow("one line") << QByteArray("T1\n") << QStringList{QStringLiteral("T1")};
        QTest::newRow("empty lines included")
            << QByteArray("T1\n\nT2\n\n")
            << QStringList{QStringLiteral("T1"), QString(), QStringLiteral("T2"), QString()};
        QTest::newRow("only a line feed") << QByteArray("\n") << QStringList{QString()};
        QTest::newRow("no line feed at the end")
            << QByteArray("T1\nT2") << QStringList{QStringLiteral("T1"), QStringLiteral("T2")};
        QTest::newRow("UTF-8 paths") << utf8Lines({kAme, kCancion}) << QStringList{kAme, kCancion};
    }
    void getBacklistReadsEveryLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QVERIFY(TaskBufferDir::setState(kBlacklist, content));

        // The logged count includes empty lines, and reading must leave the file byte for byte as
        // it was.
        QCOMPARE(run(QStringLiteral("getBacklist")), expected);
        QCOMPARE(m_log->messages(QStringLiteral("INFO")),
                 QStringList{gotBlacklisted(expected.size())});
        QVERIFY(m_log->messages(QStringLiteral("ERROR")).isEmpty());
        QCOMPARE(TaskBufferDir::state(kBlacklist), content);
    }

    void getAll_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("blacklist");
        // When set, getAll() takes the first task off the buffer and puts it on the blacklist
        // before returning the rest.
        QTest::addColumn<bool>("rejectFirst");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QByteArray>("bufferAfter");
        QTest::addColumn<QByteArray>("blacklistAfter");
        const QByteArray none = TaskBufferDir::absent();
        const QString t1 = QStringLiteral("T1");
        const QString t2 = QStringLiteral("T2");
        const QString t3 = QStringLiteral("T3");

        QTest::newRow("first of three rejected")
            << QByteArray("T1\nT2\nT3\n") << none << true << QStringList{t2, t3}
            << QByteArray("T2\nT3\n") << QByteArray("T1\n");
        // Rejection goes by text and not by position: both copies of T1 leave the buffer, while
        // the blacklist gains one line.
        QTest::newRow("later copy of the rejected task refused with it")
            << QByteArray("T1\nT2\nT1\n") << none << true << QStringList{t2} << QByteArray("T2\n")
            << QByteArray("T1\n");
        // Without a rejection the blacklist filters just the result; T2 stays in the buffer file.
        QTest::newRow("blacklisted line left out, nothing changed")
            << QByteArray("T1\nT2\nT3\n") << QByteArray("T2\n") << false << QStringList{t1, t3}
            << QByteArray("T1\nT2\nT3\n") << QByteArray("T2\n");
        // A rejection rewrites the buffer from the filtered list, so T3 disappears from it too,
        // and T1 is appended after T3 in the blacklist.
        QTest::newRow("blacklisted line dropped with the rejected one")
            << QByteArray("T1\nT2\nT3\n") << QByteArray("T3\n") << true << QStringList{t2}
            << QByteArray("T2\n") << QByteArray("T3\nT1\n");
        QTest::newRow("missing buffer rejects nothing")
            << none << none << true << QStringList() << none << none;
        // A buffer left without tasks is deleted rather than kept as an empty file.
        QTest::newRow("only task rejected, buffer deleted")
            << QByteArray("T1\n") << none << true << QStringList() << none << QByteArray("T1\n");
        QTest::newRow("reading only changes nothing")
            << QByteArray("T1\nT2\n") << none << false << QStringList{t1, t2}
            << QByteArray("T1\nT2\n") << none;
        QTest::newRow("empty lines are tasks")
            << QByteArray("\nT1\n\n") << none << false << QStringList{QString(), t1, QString()}
            << QByteArray("\nT1\n\n") << none;
        // A blank line is no job: nothing to blacklist (and nothing the count would see).
        QTest::newRow("empty first line is not blacklisted")
            << QByteArray("\nT1\n") << none << true << QStringList{t1} << QByteArray("\nT1\n")
            << none;
        // Lines are compared whole and case-sensitively, so a trailing blank or a small letter
        // makes a different task.
        QTest::newRow("only exact lines are blacklisted")
            << QByteArray("T1\nT1 \nt1\n") << QByteArray("T1\n") << false
            << QStringList{QStringLiteral("T1 "), QStringLiteral("t1")}
            << QByteArray("T1\nT1 \nt1\n") << QByteArray("T1\n");
        QTest::newRow("rejection appends to the blacklist")
            << QByteArray("T1\nT2\n") << QByteArray("T0\n") << true << QStringList{t2}
            << QByteArray("T2\n") << QByteArray("T0\nT1\n");
        QTest::newRow("UTF-8 paths survive the rewrite")
            << utf8Lines({t1, kCancion, kAme}) << none << true << QStringList{kCancion, kAme}
            << utf8Lines({kCancion, kAme}) << QByteArray("T1\n");
    }
    void getAll()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, blacklist);
        QFETCH(bool, rejectFirst);
        QFETCH(QStringList, expected);
        QFETCH(QByteArray, bufferAfter);
        QFETCH(QByteArray, blacklistAfter);
        QVERIFY(TaskBufferDir::setState(kBuffer, buffer));
        QVERIFY(TaskBufferDir::setState(kBlacklist, blacklist));

        QCOMPARE(TaksPersistenceManager().getAll(rejectFirst), expected);
        QCOMPARE(TaskBufferDir::state(kBuffer), bufferAfter);
        QCOMPARE(TaskBufferDir::state(kBlacklist), blacklistAfter);
        // Looks at the last INFO line because a rejection logs several steps first, among them
        // another task count.
        QCOMPARE(m_log->messages(QStringLiteral("INFO")).last(), gotTasks(expected.size()));
    }

    // Pins the order of steps in a rejection. The blacklist is read, T1 is rejected and
    // blacklisted, then come the six lines of a removal as in removeLogsEachStep(), and at the end
    // the final count. T1 is already on the blacklist when the removal reads the files, hence one
    // blacklisted line and two tasks there. The ERROR line appears once, as the blacklist exists
    // from then on.
    void getAllLogsEachStep()
    {
        QVERIFY(TaskBufferDir::setState(kBuffer, "T1\nT2\nT3\n"));
        TaksPersistenceManager().getAll(true);
        const QStringList expected = {
            QStringLiteral("ERROR ") + kNoBlacklistToRead,
            QStringLiteral("INFO ") + gotBlacklisted(0),
            QStringLiteral("INFO [TaksPersistenceManager::getAll] Rejected  \"T1\" "),
            QStringLiteral("INFO ") + blacklisted(QStringLiteral("T1")),
            QStringLiteral("INFO ") + gotBlacklisted(1),
            QStringLiteral("INFO ") + gotTasks(2),
            QStringLiteral("INFO ") + removing(QStringLiteral("T1")),
            QStringLiteral("INFO ") + persisted(QStringLiteral("T2")),
            QStringLiteral("INFO ") + persisted(QStringLiteral("T3")),
            QStringLiteral("INFO ") + removed(QStringLiteral("T1"), 2),
            QStringLiteral("INFO ") + gotTasks(2),
        };
        // all() puts the level before the text and keeps one sequence, so the ERROR line's place
        // among the INFO lines is checked too.
        QCOMPARE(m_log->all(), expected);
    }

    void remove_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("blacklist");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QByteArray>("bufferAfter");
        // The number of tasks written back, which is also the count in the closing log line.
        QTest::addColumn<int>("kept");
        const QByteArray none = TaskBufferDir::absent();
        const QString t1 = QStringLiteral("T1");

        QTest::newRow("every copy goes")
            << QByteArray("T1\nT2\nT1\n") << none << t1 << QByteArray("T2\n") << 1;
        // The rewrite starts from the tasks that are not blacklisted, so T2 leaves the buffer
        // along with T1 and one task is kept.
        QTest::newRow("blacklisted lines go too")
            << QByteArray("T1\nT2\nT3\n") << QByteArray("T2\n") << t1 << QByteArray("T3\n") << 1;
        // With nothing to write back, the file is gone rather than empty.
        QTest::newRow("last task deletes the buffer")
            << QByteArray("T1\n") << none << t1 << none << 0;
        QTest::newRow("missing buffer stays missing") << none << none << t1 << none << 0;
        // The rewrite must leave the bytes as they were when nothing matches.
        QTest::newRow("unknown task keeps the order")
            << QByteArray("T1\nT2\n") << none << QStringLiteral("T9") << QByteArray("T1\nT2\n")
            << 2;
        QTest::newRow("a prefix is no match")
            << QByteArray("T1\nT10\n") << none << t1 << QByteArray("T10\n") << 1;
        QTest::newRow("path with a bar")
            << QByteArray("/music/AC|DC.mp3|10|1\n/music/c.mp3|20|2\n") << none
            << QStringLiteral("/music/c.mp3|20|2") << QByteArray("/music/AC|DC.mp3|10|1\n") << 1;
        // The task equals no single line, so T1 and T2 both stay although their text is part of
        // it.
        QTest::newRow("task spanning lines removes no line")
            << QByteArray("T1\nT2\n") << none << QStringLiteral("T1\nT2") << QByteArray("T1\nT2\n")
            << 2;
        QTest::newRow("UTF-8 paths kept")
            << utf8Lines({kCancion, QStringLiteral("/music/x.mp3|3|3"), kAme}) << none
            << QStringLiteral("/music/x.mp3|3|3") << utf8Lines({kCancion, kAme}) << 2;
        // The rewrite ends the last line properly: "T2" without a line feed becomes "T2\n".
        QTest::newRow("torn last line kept whole")
            << QByteArray("T1\nT2") << none << t1 << QByteArray("T2\n") << 1;
    }
    void remove()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, blacklist);
        QFETCH(QString, task);
        QFETCH(QByteArray, bufferAfter);
        QFETCH(int, kept);
        QVERIFY(TaskBufferDir::setState(kBuffer, buffer));
        QVERIFY(TaskBufferDir::setState(kBlacklist, blacklist));

        TaksPersistenceManager().remove(task);

        QCOMPARE(TaskBufferDir::state(kBuffer), bufferAfter);
        // Removing reads the blacklist but must not change it.
        QCOMPARE(TaskBufferDir::state(kBlacklist), blacklist);
        QCOMPARE(m_log->messages(QStringLiteral("INFO")).last(), removed(task, kept));
    }

    // T0 is not in the buffer, so it filters nothing and three tasks are read. Both copies of T1
    // drop out, T2 is the one task written back, and the closing line reports 1.
    void removeLogsEachStep()
    {
        QVERIFY(TaskBufferDir::setState(kBuffer, "T1\nT2\nT1\n"));
        QVERIFY(TaskBufferDir::setState(kBlacklist, "T0\n"));
        TaksPersistenceManager().remove(QStringLiteral("T1"));
        const QStringList expected = {
            QStringLiteral("INFO ") + gotBlacklisted(1),
            QStringLiteral("INFO ") + gotTasks(3),
            QStringLiteral("INFO ") + removing(QStringLiteral("T1")),
            QStringLiteral("INFO ") + persisted(QStringLiteral("T2")),
            QStringLiteral("INFO ") + removed(QStringLiteral("T1"), 1),
        };
        QCOMPARE(m_log->all(), expected);
    }

    void clearAll_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<QByteArray>("blacklist");
        const QByteArray none = TaskBufferDir::absent();
        // Clearing must work for each combination of existing and missing files, including none at
        // all.
        QTest::newRow("neither file") << none << none;
        QTest::newRow("buffer only") << QByteArray("T1\n") << none;
        QTest::newRow("blacklist only") << none << QByteArray("T1\n");
        QTest::newRow("both") << QByteArray("T1\nT2\n") << QByteArray("T0\n");
    }
    void clearAll()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(QByteArray, blacklist);
        QVERIFY(TaskBufferDir::setState(kBuffer, buffer));
        QVERIFY(TaskBufferDir::setState(kBlacklist, blacklist));

        run(QStringLiteral("clearAll"));

        QCOMPARE(TaskBufferDir::state(kBuffer), TaskBufferDir::absent());
        QCOMPARE(TaskBufferDir::state(kBlacklist), TaskBufferDir::absent());
        // Nothing may be logged, not even for a file that was missing. Checked before the next
        // call, which logs a line.
        QCOMPARE(m_log->all(), QStringList());
        // The next job starts a fresh buffer.
        run(QStringLiteral("persist"), QStringLiteral("T5"));
        QCOMPARE(TaskBufferDir::state(kBuffer), QByteArray("T5\n"));
    }

    // Text going through the locale's codec would lose or change non-ASCII characters under the
    // two 8-bit codecs. The UTF-8 row is the case where the locale agrees with the file format.
    void keepsUtf8WhateverTheLocale_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::newRow("Latin-1") << QByteArray("ISO-8859-1");
        QTest::newRow("Windows Western") << QByteArray("windows-1252");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
    }
    void keepsUtf8WhateverTheLocale()
    {
        QFETCH(QByteArray, codec);
        // An unknown codec has to fail here, before a null one is set for the locale.
        QVERIFY(QTextCodec::codecForName(codec));
        const LocaleCodec locale(codec);
        const QString plain = QStringLiteral("/music/plain.mp3|60|19");
        TaksPersistenceManager store;
        store.persist(kCancion);
        store.persist(kAme);
        store.persist(plain);
        QCOMPARE(TaskBufferDir::state(kBuffer), utf8Lines({kCancion, kAme, plain}));
        // Writing and reading are checked separately: the bytes above show the encoding, this
        // shows the decoding. A matching mistake in both would cancel out here.
        QCOMPARE(store.getAll(false), (QStringList{kCancion, kAme, plain}));

        // Forces a rewrite, so both paths are read, decoded and encoded once more.
        store.remove(plain);
        QCOMPARE(TaskBufferDir::state(kBuffer), utf8Lines({kCancion, kAme}));
        // Moves the first path to the blacklist, which takes the encoding through the other file
        // as well.
        QCOMPARE(store.getAll(true), QStringList{kAme});
        QCOMPARE(TaskBufferDir::state(kBlacklist), utf8Lines({kCancion}));
        QCOMPARE(store.getBacklist(), QStringList{kCancion});
        QCOMPARE(m_log->messages(QStringLiteral("INFO")).first(), persisted(kCancion));
    }

private:
    // Both are made anew by init(). The capture is declared second, so it is also destroyed first
    // when the test object goes.
    std::unique_ptr<TaskBufferDir> m_dir;
    std::unique_ptr<LogCapture> m_log;
};

QTEST_GUILESS_MAIN(TestTaskBuffer)
#include "tst_taskbuffer.moc"
