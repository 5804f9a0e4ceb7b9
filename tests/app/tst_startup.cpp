/*
 * Starts the real program in a temporary working folder and checks the log it writes, then checks
 * that AppSettings saves and loads its values. The settings tests run in the test process itself
 * and share one temporary configuration folder, set up before the first test. Qt Test runs the
 * slots in the order they are declared, so what one test saves is still there for the next.
 */
#include "AppSettings.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})");

// Gives bare file names, so callers must put the folder in front. A folder that does not exist yet
// gives an empty list, which lets a caller poll for it.
QStringList logFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // Keep QSettings away from the real user's configuration.
        QVERIFY(m_config.isValid());
        // Comes before any QSettings is made here. The started program gets it too, since its
        // environment is copied from this process.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("unused"));
    }

    void programWritesBannersAndKeepsRunning()
    {
        // Declared before the process and so destroyed after it: the program is gone by the time
        // its folder is removed.
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("resources")));

        QProcess program;
        program.setWorkingDirectory(work.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);

        const qint64 before = QDateTime::currentSecsSinceEpoch();
        program.start(QStringLiteral(AFFECTUNE_BINARY), QStringList());
        QVERIFY(program.waitForStarted());

        const QString logDir = work.filePath(QStringLiteral("resources/logs"));
        QTRY_COMPARE_WITH_TIMEOUT(logFiles(logDir).size(), 1, 10000);
        const QString file = logFiles(logDir).first();
        QTRY_VERIFY_WITH_TIMEOUT(readLines(logDir + QLatin1Char('/') + file).size() >= 2, 10000);
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        const QString seconds = QFileInfo(file).completeBaseName();
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(seconds).hasMatch(),
                 qPrintable(file));
        QVERIFY(seconds.toLongLong() >= before && seconds.toLongLong() <= after);

        const QStringList lines = readLines(logDir + QLatin1Char('/') + file);
        const QRegularExpression started(QStringLiteral("^ INFO %1 Program started $").arg(kStamp));
        // The versions are escaped because a bare dot would match any character. Both come from
        // the test's own Qt, so program and test must be built and run with the same one.
        const QRegularExpression built(
            QStringLiteral("^ INFO %1 Built with Qt %2 running on %3 $")
                .arg(kStamp, QRegularExpression::escape(QStringLiteral(QT_VERSION_STR)),
                     QRegularExpression::escape(QString::fromLatin1(qVersion()))));
        QVERIFY2(started.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(built.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));

        // Still running: it waits in its event loop until closed.
        QVERIFY(!program.waitForFinished(1500));
        // waitForFinished() also returns false for a process that has already ended, so its result
        // alone does not prove that the program runs.
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
    }

    void settingsHaveTheirDefaultsAndPersist()
    {
        const AppSettings fresh = AppSettings::load();
        QVERIFY(fresh.musicFolders.isEmpty());
        QCOMPARE(fresh.playlistN, 20);
        QCOMPARE(fresh.playlistThreshold, 0.35);

        AppSettings changed = fresh;
        changed.musicFolders =
            QStringList{QStringLiteral("/music/a b"), QStringLiteral("/music/c")};
        changed.playlistN = 7;
        changed.playlistThreshold = 0.5;
        changed.save();

        const AppSettings loaded = AppSettings::load();
        QCOMPARE(loaded.musicFolders, changed.musicFolders);
        QCOMPARE(loaded.playlistN, 7);
        QCOMPARE(loaded.playlistThreshold, 0.5);

        // Stored under the fixed organization, application and group names.
        QSettings raw(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        // A value missing under this key would read as 0, so 7 shows that save() used these names
        // and not the organization set in initTestCase().
        QCOMPARE(raw.value(QStringLiteral("Application Definitions/playlistN")).toInt(), 7);
        QVERIFY(QFileInfo(raw.fileName()).absoluteFilePath().startsWith(m_config.path()));
    }

    void everyAdditionIsOffUntilTurnedOnAndEachIsKeptApart()
    {
        QCOMPARE(AppSettings::load().switches, FeatureSwitches());
        // A switch missing from this list is not tested on its own.
        bool FeatureSwitches::*const members[] = {
            &FeatureSwitches::moreFormats,   &FeatureSwitches::showTempo,
            &FeatureSwitches::writeMoodTags, &FeatureSwitches::trackingSeekBar,
            &FeatureSwitches::placeNext,     &FeatureSwitches::guardedRetrain,
            &FeatureSwitches::mediaControls,
        };
        for (auto member : members) {
            AppSettings settings = AppSettings::load();
            // Starting from the defaults makes save() put the previous round's switch back. If two
            // switches shared a key, or an off value were not stored, the comparison of the whole
            // set would fail.
            settings.switches = FeatureSwitches();
            settings.switches.*member = true;
            settings.save();
            const FeatureSwitches loaded = AppSettings::load().switches;
            QVERIFY(loaded.*member);
            QCOMPARE(loaded, settings.switches);
        }
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
