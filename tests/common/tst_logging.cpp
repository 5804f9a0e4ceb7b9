/*
 * Exercises the logging macros, the destinations and RunLog against the process-wide Logger. A
 * typical test creates a CollectingDestination, registers it through Registered, logs a few
 * statements and checks the lines that arrived, with kLine and messageOf() splitting a line into
 * level, time stamp and message. The logger is one shared instance, so a test must take its
 * destinations off again and cannot count on the threshold left by the one before; Registered and
 * init() see to that. Tests of files and standard error read the output back from disk or from a
 * CapturedFd.
 */
#include "CapturedFd.h"
#include "DestinationFactory.h"
#include "FileDestination.h"
#include "QsLog.h"
#include "RunLog.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

using namespace QsLogging;

namespace {

// Keeps the lines it receives; a real destination registered with the real logger.
class CollectingDestination : public Destination
{
public:
    // The sink is borrowed and may be null. Two destinations given the same sink record there how
    // their writes interleave, told apart by the tag.
    explicit CollectingDestination(QStringList* sink = nullptr, QString tag = QString())
        : m_sink(sink), m_tag(std::move(tag))
    {
    }
    void write(const QString& message) override
    {
        // No lock is taken here, so the two-thread test depends on the logger passing on one line
        // at a time.
        lines << message;
        if (m_sink)
            m_sink->append(m_tag + message);
    }
    QStringList lines;

private:
    QStringList* m_sink;
    QString m_tag;
};

// Ties a registration to a scope. Declare the destination first: locals are destroyed in reverse
// order, so the logger drops the pointer while the destination still exists, also when a failed
// QVERIFY returns early.
class Registered
{
public:
    explicit Registered(Destination* d) : m_d(d) { Logger::instance().addDestination(d); }
    ~Registered() { Logger::instance().removeDestination(m_d); }

private:
    Destination* m_d;
};

// Capture 1 is the level padded to five characters, 2 the time stamp, 3 the message. The dot
// option lets a message with a line feed in it match as a whole.
const QRegularExpression kLine(QStringLiteral(R"(^(TRACE|DEBUG| INFO| WARN|ERROR|FATAL) )"
                                              R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}) (.*)$)"),
                               QRegularExpression::DotMatchesEverythingOption);

QString messageOf(const QString& line)
{
    // A line that does not fit comes back inside a marker, so the caller's QCOMPARE fails and
    // shows the whole line.
    const QRegularExpressionMatch m = kLine.match(line);
    return m.hasMatch() ? m.captured(3) : QStringLiteral("<malformed: %1>").arg(line);
}

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function. itemsBelowThresholdAreNotEvaluated() leaves the
    // threshold at ErrorLevel, which would silence the INFO lines of later tests.
    void init() { Logger::instance().setLoggingLevel(TraceLevel); }

    // Each item is followed by one blank, and string objects are quoted while literals are not.
    // "Added the dir " brings its own trailing blank, so two blanks stand before the opening quote
    // of the path.
    void itemsAreSpacedAndStringValuesQuoted()
    {
        struct Case
        {
            const char* name;
            std::function<void()> log;
            QString expected;
        };
        const QString path = QStringLiteral("/music/Björk & \"Co\"\\live");
        // The expected text is the part after the time stamp. The 8-bit row matters because
        // std::int8_t is normally a character type: streamed as such, 3 would come out as a
        // control character.
        const Case cases[] = {
            {"one literal", [] { LOG_INFO() << "Program started"; },
             QStringLiteral("Program started ")},
            {"literal, path, literal",
             [&] { LOG_INFO() << "Added the dir " << path << " to the library."; },
             QStringLiteral("Added the dir  \"%1\"  to the library. ").arg(path)},
            {"QString is not escaped", [] { LOG_INFO() << QStringLiteral(R"(a "b" \c)"); },
             QStringLiteral(R"("a "b" \c" )")},
            {"empty QString", [] { LOG_INFO() << QString(); }, QStringLiteral("\"\" ")},
            {"std::string is a string value", [] { LOG_INFO() << std::string("x y"); },
             QStringLiteral("\"x y\" ")},
            {"integers", [] { LOG_INFO() << 42 << -7L << 3u << qint64(1) << 40000000000LL; },
             QStringLiteral("42 -7 3 1 40000000000 ")},
            {"8-bit integers are numbers", [] { LOG_INFO() << std::int8_t(3) << std::uint8_t(4); },
             QStringLiteral("3 4 ")},
            {"reals keep six digits",
             [] { LOG_INFO() << 0.35 << 1.0 / 3.0 << 1234567.0 << 2.0 << 1e-7 << 0.5f; },
             QStringLiteral("0.35 0.333333 1.23457e+06 2 1e-07 0.5 ")},
            {"char and bool", [] { LOG_INFO() << 'x' << true << false; },
             QStringLiteral("x true false ")},
            {"string list",
             [] {
                 LOG_INFO() << QStringList{QStringLiteral("a"), QStringLiteral("b")};
             },
             QStringLiteral("(\"a\", \"b\") ")},
            {"class and operation prefix",
             [] {
                 LOG_ERROR() << "[DataSource::addMis] "
                             << "failed:" << 3;
             },
             QStringLiteral("[DataSource::addMis]  failed: 3 ")},
            {"no items", [] { LOG_INFO(); }, QString()},
        };
        for (const Case& c : cases) {
            // A fresh destination per case makes the count cover that case's statement alone. One
            // line is expected even from the case without items.
            CollectingDestination out;
            Registered reg(&out);
            c.log();
            QVERIFY2(out.lines.size() == 1, c.name);
            QVERIFY2(kLine.match(out.lines.first()).hasMatch(), qPrintable(out.lines.first()));
            QCOMPARE(messageOf(out.lines.first()), c.expected);
        }
    }

    void lineStartsWithLevelRightAlignedAndLocalTime()
    {
        CollectingDestination out;
        Registered reg(&out);
        // fromString() without a zone gives local time, so a UTC stamp would miss this window
        // wherever the two differ. The extra millisecond on each side leaves room for rounding.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        LOG_TRACE() << "t";
        LOG_DEBUG() << "d";
        LOG_INFO() << "i";
        LOG_WARN() << "w";
        LOG_ERROR() << "e";
        LOG_FATAL() << "f";
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

        // Same order as the statements above. " INFO " is four letters padded to five, then the
        // blank before the time stamp.
        const QStringList prefixes = {QStringLiteral("TRACE "), QStringLiteral("DEBUG "),
                                      QStringLiteral(" INFO "), QStringLiteral(" WARN "),
                                      QStringLiteral("ERROR "), QStringLiteral("FATAL ")};
        QCOMPARE(out.lines.size(), prefixes.size());
        for (int i = 0; i < prefixes.size(); ++i) {
            const QString& line = out.lines.at(i);
            QVERIFY2(line.startsWith(prefixes.at(i)), qPrintable(line));
            const QRegularExpressionMatch m = kLine.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const QDateTime stamp =
                QDateTime::fromString(m.captured(2), QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
            QVERIFY(stamp.isValid());
            QVERIFY(stamp >= before && stamp <= after);
        }
    }

    void emptyStatementEndsWithTimeStampAndBlank()
    {
        CollectingDestination out;
        Registered reg(&out);
        LOG_WARN();
        QCOMPARE(out.lines.size(), 1);
        QVERIFY(
            QRegularExpression(QStringLiteral(R"(^ WARN \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} $)"))
                .match(out.lines.first())
                .hasMatch());
    }

    void itemsBelowThresholdAreNotEvaluated()
    {
        CollectingDestination out;
        Registered reg(&out);
        int evaluated = 0;
        // Counts its own calls, so a skipped statement shows in the counter and not just in the
        // missing line.
        auto item = [&evaluated] { return ++evaluated; };

        // The threshold level itself passes. At InfoLevel the three calls under TRACE and DEBUG
        // are skipped, while INFO and FATAL bring the count to 2; at ErrorLevel WARN is skipped
        // and ERROR makes it 3.
        Logger::instance().setLoggingLevel(InfoLevel);
        LOG_TRACE() << item();
        LOG_DEBUG() << item() << item();
        QCOMPARE(evaluated, 0);
        QVERIFY(out.lines.isEmpty());

        LOG_INFO() << item();
        LOG_FATAL() << item();
        QCOMPARE(evaluated, 2);
        QCOMPARE(out.lines.size(), 2);

        Logger::instance().setLoggingLevel(ErrorLevel);
        LOG_WARN() << item();
        LOG_ERROR() << item();
        QCOMPARE(evaluated, 3);
        QCOMPARE(out.lines.size(), 3);
        QCOMPARE(Logger::instance().loggingLevel(), ErrorLevel);
    }

    void statementIsSafeInsideIfElse()
    {
        CollectingDestination out;
        Registered reg(&out);
        for (bool flag : {true, false}) {
            // Keep this without braces: a macro that expanded to an open if would take the else
            // for itself, and "else" would not be logged for false.
            if (flag)
                LOG_INFO() << "then";
            else
                LOG_INFO() << "else";
        }
        QCOMPARE(out.lines.size(), 2);
        QCOMPARE(messageOf(out.lines.at(0)), QStringLiteral("then "));
        QCOMPARE(messageOf(out.lines.at(1)), QStringLiteral("else "));
    }

    void destinationsGetEachLineInTheOrderAdded()
    {
        QStringList sequence;
        CollectingDestination first(&sequence, QStringLiteral("1:"));
        CollectingDestination second(&sequence, QStringLiteral("2:"));
        // Registration order decides the sequence, here 1:a, 2:a, 1:b, 2:b.
        Registered r1(&first);
        Registered r2(&second);
        LOG_INFO() << "a";
        LOG_INFO() << "b";
        QCOMPARE(sequence.size(), 4);
        QVERIFY(sequence.at(0).startsWith(QStringLiteral("1:")));
        QVERIFY(sequence.at(1).startsWith(QStringLiteral("2:")));
        // mid(2) cuts off the tag. The rest includes the time stamp, so both destinations must
        // have received the identical line.
        QCOMPARE(sequence.at(0).mid(2), sequence.at(1).mid(2));
        QCOMPARE(messageOf(sequence.at(2).mid(2)), QStringLiteral("b "));
    }

    void twoThreadsWriteWholeLinesInOneOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("threads.txt"));
        std::unique_ptr<Destination> file = DestinationFactory::makeFileDestination(path);
        CollectingDestination memory;
        Registered regFile(file.get());
        Registered regMemory(&memory);

        const int perThread = 2000;
        auto writer = [perThread](const char* name) {
            // Long padding makes mixed fragments break the pattern checked below. Being a QString
            // it arrives in quotes, while the thread name does not.
            const QString padding(200, QLatin1Char('x'));
            for (int i = 0; i < perThread; ++i)
                LOG_INFO() << "thread" << name << i << padding;
        };
        std::thread a(writer, "A");
        std::thread b(writer, "B");
        // Both threads must be done before the unlocked list in memory is read.
        a.join();
        b.join();

        const QStringList lines = TestFiles::lines(path);
        QCOMPARE(lines.size(), 2 * perThread);
        QCOMPARE(lines, memory.lines);
        const QRegularExpression message(QStringLiteral(R"(^thread (A|B) (\d+) "x{200}" $)"));
        // The threads may alternate freely, but each numbers its own lines from 0, so A's and B's
        // numbers must each rise by one without a gap or a repeat.
        int next[2] = {0, 0};
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = message.match(messageOf(line));
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int who = m.captured(1) == QLatin1String("A") ? 0 : 1;
            QCOMPARE(m.captured(2).toInt(), next[who]++);
        }
    }

    void fileDestinationTruncatesAndFlushesEveryLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        {
            // The inner block closes this file, so the old text is on disk before FileDestination
            // opens the same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old line 1\nold line 2\n");
        }
        FileDestination file(path);
        file.write(QStringLiteral("first"));
        // Read while the destination is still open, so write() must have flushed, and the two old
        // lines must be gone.
        QCOMPARE(TestFiles::lines(path), QStringList{QStringLiteral("first")});
        file.write(QStringLiteral("zweite Zeile: Über"));
        QCOMPARE(TestFiles::lines(path),
                 (QStringList{QStringLiteral("first"), QStringLiteral("zweite Zeile: Über")}));
    }

    void unopenableFileWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/dir/log.txt"));
        FileDestination file(path);
        // With the parent directories missing, write() must take the line quietly and create
        // nothing.
        file.write(QStringLiteral("lost"));
        QVERIFY(!QFile::exists(path));
    }

    void debugOutputGoesToStandardError()
    {
        std::unique_ptr<Destination> out = DestinationFactory::makeDebugOutputDestination();
        CapturedFd err(STDERR_FILENO);
        out->write(QStringLiteral("to the debugger"));
        // The destination adds the line feed itself, so a null string still yields a bare one.
        out->write(QString());
        QCOMPARE(err.take(), QByteArray("to the debugger\n\n"));
    }

    void runLogOpensFilePerRunAndDetachesAtEnd()
    {
        QTemporaryDir dir;
        const QString logDir = dir.path() + QStringLiteral("/logs/");
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QString path;
        {
            // Declared before the RunLog, so standard error is still captured when that is
            // destroyed. The same line must reach it and the file; value(0) gives an empty string
            // if the file has no line.
            CapturedFd err(STDERR_FILENO);
            RunLog log(logDir);
            path = log.filePath();
            LOG_DEBUG() << "inside";
            QCOMPARE(err.take(), TestFiles::lines(path).value(0).toLocal8Bit() + '\n');
        }
        // The RunLog has ended here, and the line count of 1 below shows that this statement did
        // not reach its file.
        LOG_ERROR() << "after the run log";
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        QVERIFY(QDir(logDir).exists());
        const QString base = QFileInfo(path).completeBaseName();
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(base).hasMatch(),
                 qPrintable(base));
        // The file is named after the second the run started, so the number must lie between the
        // two clock readings.
        QVERIFY(base.toLongLong() >= before && base.toLongLong() <= after);
        QCOMPARE(QFileInfo(path).suffix(), QStringLiteral("txt"));
        const QStringList lines = TestFiles::lines(path);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(messageOf(lines.first()), QStringLiteral("inside "));
        QCOMPARE(Logger::instance().loggingLevel(), TraceLevel);
    }

    void runLogMakesOneLevelOnly()
    {
        QTemporaryDir dir;
        // Two directory levels are missing here, against one in the test above. Neither may be
        // created, and logging must still work.
        const QString logDir = dir.path() + QStringLiteral("/missing/logs/");
        {
            RunLog log(logDir);
            LOG_INFO() << "nowhere to go but the debugger";
        }
        QVERIFY(!QDir(dir.path() + QStringLiteral("/missing")).exists());
    }
};

// The test class is declared in this source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
