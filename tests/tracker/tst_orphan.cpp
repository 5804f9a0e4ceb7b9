// A generator whose application is killed without a word ends by itself,
// leaving the exit mark so that its interrupted job runs again.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

class TestOrphan : public QObject
{
    Q_OBJECT

    static bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 && !isZombie(pid); }
    static bool isZombie(qint64 pid)
    {
        const QByteArray stat = TestFiles::read(QStringLiteral("/proc/%1/stat").arg(pid));
        const int close = stat.lastIndexOf(')');
        return close > 0 && stat.mid(close + 2, 1) == "Z";
    }

private slots:
    void aKilledApplicationTakesItsGeneratorAlong()
    {
        QTemporaryDir work;
        QTemporaryDir socket;
        QVERIFY(work.isValid() && socket.isValid());
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("resources/logs/tracking")));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), work.filePath(QStringLiteral("Curvewright"))));

        // A shell stands in for the application: it starts the generator and
        // is then killed the way a crash or SIGKILL ends it. (Its output goes
        // to /dev/null: a pipe to the dead shell would end it by SIGPIPE.)
        QProcess application;
        application.setWorkingDirectory(work.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), socket.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        application.setProcessEnvironment(env);
        application.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("./Curvewright >/dev/null 2>&1 & echo $!; wait")});
        QVERIFY(application.waitForStarted());
        QVERIFY(application.waitForReadyRead(10000));
        const qint64 generator = application.readLine().trimmed().toLongLong();
        QVERIFY(generator > 0);
        // Up and listening: the watch has begun before the listening starts.
        const QDir logs(work.filePath(QStringLiteral("resources/logs/tracking")));
        const auto log = [&] {
            const QStringList files = logs.entryList(QDir::Files);
            return files.isEmpty() ? QString() : QString::fromUtf8(TestFiles::read(logs.filePath(files.first())));
        };
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("Got 0  tasks.")), 10000);
        QVERIFY(alive(generator));

        ::kill(pid_t(application.processId()), SIGKILL);
        QVERIFY(application.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(generator), 10000);
        QVERIFY2(QFile::exists(work.filePath(QStringLiteral("resources/tirbuffer.exit"))), qPrintable(log()));
        QVERIFY(log().contains(QLatin1String("[ParentWatch] The application that started the generator is gone")));
    }
};

QTEST_GUILESS_MAIN(TestOrphan)
#include "tst_orphan.moc"
