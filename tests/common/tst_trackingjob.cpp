/*
 * Pins the text form of a tracking job, path|duration|id, in both directions. A data-driven test
 * feeds descriptions to TrackingJob::parse and compares the outcome, and a second test fixes the
 * exact text that TrackingJob::format writes. In these rows the number of fields decides whether a
 * text is a job, while a number that cannot be read becomes 0.
 */
#include "TrackingJob.h"

#include <QtTest>

class TestTrackingJob : public QObject
{
    Q_OBJECT

private slots:
    void jobsHaveExactlyThreeFields_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("isJob");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("id");
        QTest::newRow("a job") << QStringLiteral("/m/a.mp3|12.5|7") << true << QStringLiteral("/m/a.mp3") << 12.5 << 7;
        QTest::newRow("non-ASCII path") << QStringLiteral("/m/雨の歌.mp3|245.123|17") << true
                                        << QStringLiteral("/m/雨の歌.mp3") << 245.123 << 17;
        QTest::newRow("exponent duration") << QStringLiteral("/a|1.23457e+06|3") << true << QStringLiteral("/a") << 1.23457e6 << 3;
        // From here on, an unreadable number costs only its own field: 12,5 gives 0.0 while the id
        // 7 beside it is kept, and 99999999999, past the int limit of 2147483647, gives 0.
        QTest::newRow("empty duration") << QStringLiteral("/m/a.mp3||7") << true << QStringLiteral("/m/a.mp3") << 0.0 << 7;
        QTest::newRow("words for numbers") << QStringLiteral("/a|long|seven") << true << QStringLiteral("/a") << 0.0 << 0;
        QTest::newRow("comma decimal") << QStringLiteral("/a|12,5|7") << true << QStringLiteral("/a") << 0.0 << 7;
        QTest::newRow("id beyond int") << QStringLiteral("/a|1|99999999999") << true << QStringLiteral("/a") << 1.0 << 0;
        QTest::newRow("id with a path in it") << QStringLiteral("/a|1|../../x") << true << QStringLiteral("/a") << 1.0 << 0;
        QTest::newRow("EXIT") << QStringLiteral("EXIT") << false << QString() << 0.0 << 0;
        QTest::newRow("empty") << QString() << false << QString() << 0.0 << 0;
        // Splits into four fields, /m/a, b.mp3, 12.5 and 7, and is refused.
        QTest::newRow("path with a bar") << QStringLiteral("/m/a|b.mp3|12.5|7") << false << QString() << 0.0 << 0;
        QTest::newRow("two fields") << QStringLiteral("/m/a.mp3|12.5") << false << QString() << 0.0 << 0;
    }
    void jobsHaveExactlyThreeFields()
    {
        QFETCH(QString, desc);
        QFETCH(bool, isJob);
        QFETCH(QString, path);
        QFETCH(double, duration);
        QFETCH(int, id);
        TrackingJob job;
        QCOMPARE(TrackingJob::parse(desc, job), isJob);
        // The other columns of a refused row are fillers, so job is not compared.
        if (!isJob)
            return;
        QCOMPARE(job.path, path);
        QCOMPARE(job.duration, duration);
        QCOMPARE(job.id, id);
    }

    void formatWritesSixSignificantDigits()
    {
        QCOMPARE(TrackingJob::format(QStringLiteral("/m/a.mp3"), 245.1234567, 17),
                 QStringLiteral("/m/a.mp3|245.123|17"));
        // Seven whole digits do not fit in six significant ones, so the text takes an exponent,
        // the form that the "exponent duration" row reads.
        QCOMPARE(TrackingJob::format(QStringLiteral("/x"), 1234567.0, 0), QStringLiteral("/x|1.23457e+06|0"));
    }
};

QTEST_GUILESS_MAIN(TestTrackingJob)
#include "tst_trackingjob.moc"
