// The real Affectune on a private session bus (the test runs under
// dbus-run-session), driven the way the desktop drives it: by playerctl and
// by a D-Bus client. Two programs share the bus; others start without one.
#include "AffectuneProcess.h"
#include "AudioFixtures.h"
#include "WaitFor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Both the exact name the first program holds and the prefix playerNames() matches, so a name such
// as org.mpris.MediaPlayer2.affectune.instance4321 is counted as well.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.affectune");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Matched as a substring of the log lines, so whatever the log puts before or after it does not
// matter.
const QString kNoBusLine = QStringLiteral("No session bus, so no media controls");

// The test's own connection. Giving a started program another bus address leaves this one alone,
// so the test can still look at the real bus.
QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

// Blocks for up to 10 s without running the event loop. A failure or timeout comes back as an
// error message, not as a reply, which is why callers that need success compare type().
QDBusMessage call(const QString& service, const QString& interfaceName, const QString& method,
                  const QVariantList& args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, kPath, interfaceName, method);
    m.setArguments(args);
    return bus().call(m, QDBus::Block, 10000);
}

// Get wraps its value in a D-Bus variant, so the reply is unwrapped twice. An error reply ends as
// an invalid QVariant, read as false or 0, so a QTRY loop around it just asks again.
QVariant playerProperty(const QString& service, const QString& name)
{
    const QDBusMessage reply = call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {kPlayer, name});
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// A map nested in a variant arrives still marshalled, as a QDBusArgument, and has to be cast
// before it can be searched. Without a title the result is an empty string.
QString titleOf(const QVariant& metadata)
{
    return qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>())
        .value(QStringLiteral("xesam:title"))
        .toString();
}

// The player names on the bus with the process that holds each.
QMap<QString, uint> playerNames()
{
    QMap<QString, uint> names;
    for (const QString& name : bus().interface()->registeredServiceNames().value())
        if (name.startsWith(kName))
            names.insert(name, bus().interface()->servicePid(name).value());
    return names;
}

// The answer is standard output only, trimmed. A playerctl that cannot start or hangs for 15 s
// gives a text that equals no expected value, so the comparison fails with a readable reason.
QString playerctl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("playerctl"), args);
    if (!p.waitForFinished(15000))
        return QStringLiteral("<playerctl did not answer>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// What a client is told of the first program's player.
class ChangeListener : public QObject
{
    Q_OBJECT
public:
    // Filled in order of arrival, and only while the event loop runs.
    QStringList titles;

public slots:
    // The parameters have to match the signal's signature and the SLOT() text given to connect().
    // The last one, the names of invalidated properties, is not used.
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                           const QStringList&)
    {
        // The signal is shared by the interfaces on the object path, so those of other interfaces
        // are dropped, as are player changes that leave the song alone.
        if (interfaceName == kPlayer && changed.contains(QStringLiteral("Metadata")))
            titles << titleOf(changed.value(QStringLiteral("Metadata")));
    }
};

// The order of the test functions matters: playerctlDrivesTheProgram() starts m_first and leaves
// it paused, the next function needs it running, and quitEndsTheProgram() ends it.
class TestMediaControlsProcess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_music;
    QStringList m_titles{QStringLiteral("First Light"), QStringLiteral("Second Wind")};
    // Kept across test functions. Declared after m_root, so it is destroyed before the folders it
    // works in are removed.
    std::unique_ptr<AffectuneProcess> m_first;
    ChangeListener m_listener;

    // A program of its own folders, reading the test's music, the switch as given.
    std::unique_ptr<AffectuneProcess> program(const QString& name, bool mediaControls)
    {
        // Settings and library are kept apart by name, so two programs can run at once. The
        // program is returned not yet started, which lets the caller still change its environment;
        // null means its folders could not be prepared.
        const QString dir = m_root.filePath(name);
        auto p = std::make_unique<AffectuneProcess>(dir + QStringLiteral("/work"),
                                                    dir + QStringLiteral("/home"));
        if (!p->prepare({m_music}))
            return nullptr;
        QSettings settings(p->settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Application Definitions/mediaControls"), mediaControls);
        settings.sync();
        // In real time: songs must still play while they are checked.
        p->setEnvironment(QStringLiteral("PHONON_GST_AUDIOSINK"), QStringLiteral("fake"));
        return p;
    }

    static bool libraryLoaded(const AffectuneProcess& p, int songs)
    {
        return p.logLines().filter(QStringLiteral("added to the library")).size() >= songs;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(bus().isConnected(), "no session bus: run the test under dbus-run-session");
        QVERIFY(m_root.isValid());
        m_music = m_root.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(m_music));
        for (int i = 0; i < m_titles.size(); ++i) {
            // The WAV files stay outside m_music, so only the MP3s are there to import. The tones
            // differ: 330 Hz for song 0, 440 Hz for song 1.
            const QString wav = m_root.filePath(QStringLiteral("%1.wav").arg(i));
            QVERIFY(AudioFixtures::writeWav(
                wav, AudioFixtures::harmonicTone(330.0 + 110 * i, 5, 44100, 30), 44100, 2));
            QVERIFY(AudioFixtures::encodeMp3(
                wav, m_music + QStringLiteral("/%1.mp3").arg(i),
                {QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("--tt"), m_titles[i],
                 QStringLiteral("--ta"), QStringLiteral("Test Band"), QStringLiteral("--tl"),
                 QStringLiteral("Generated"), QStringLiteral("--add-id3v2")}));
        }
    }

    // Before any program holds a name, so a name on the bus would be theirs.
    void withoutTheSwitchOrABusNothingIsOnTheBus_data()
    {
        QTest::addColumn<bool>("mediaControls");
        QTest::addColumn<QString>("busAddress"); // null: unset
        QTest::addColumn<int>("noBusLines");
        // This row keeps the real bus address, so only the switch can keep the program off the
        // bus, and nothing is logged about a missing one.
        QTest::newRow("switch off")
            << false << QString::fromLatin1(qgetenv("DBUS_SESSION_BUS_ADDRESS")) << 0;
        QTest::newRow("no bus address") << true << QString() << 1;
        QTest::newRow("a bus that is not there")
            << true << QStringLiteral("unix:path=/nonexistent/bus") << 1;
    }

    void withoutTheSwitchOrABusNothingIsOnTheBus()
    {
        QFETCH(bool, mediaControls);
        QFETCH(QString, busAddress);
        QFETCH(int, noBusLines);
        // The row's name becomes a folder name, "switch off" giving "switch-off", so no row finds
        // the library of another.
        auto p = program(QString::fromLatin1(QTest::currentDataTag())
                             .replace(QLatin1Char(' '), QLatin1Char('-')),
                         mediaControls);
        QVERIFY(p);
        p->setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        // No X display to start a bus for it either.
        p->setEnvironment(QStringLiteral("DISPLAY"), QString());
        QVERIFY(p->start());
        // The bus is looked at only once both songs are in. An empty list of names then cannot
        // come from a program that is still starting.
        QVERIFY2(waitFor([&] { return libraryLoaded(*p, 2); }, 180000),
                 "the library was not loaded");
        QVERIFY(p->isRunning());
        QVERIFY(playerNames().isEmpty());
        QCOMPARE(p->logLines().filter(kNoBusLine).size(), noBusLines);
        QVERIFY(p->close());
    }

    void playerctlDrivesTheProgram()
    {
        m_first = program(QStringLiteral("first"), true);
        QVERIFY(m_first && m_first->start());
        QVERIFY(waitFor([] { return playerNames().contains(kName); }, 30000));
        QCOMPARE(playerNames().value(kName), uint(m_first->processId()));
        // Connected before playback starts, so that no change of song is missed. connect() returns
        // false if the slot's signature does not fit.
        QVERIFY(bus().connect(kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), &m_listener,
                              SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(waitFor([this] { return libraryLoaded(*m_first, 2); }, 180000));
        QTRY_VERIFY(playerProperty(kName, QStringLiteral("CanPlay")).toBool());
        const QStringList affectune{QStringLiteral("-p"), QStringLiteral("affectune")};

        QCOMPARE(playerctl(affectune + QStringList{QStringLiteral("status")}),
                 QStringLiteral("Stopped"));
        // playerctl may return before the player has changed state, so the status is polled, here
        // and after pause.
        playerctl(affectune + QStringList{QStringLiteral("play")});
        QTRY_COMPARE(playerctl(affectune + QStringList{QStringLiteral("status")}),
                     QStringLiteral("Playing"));
        // Either song may come first, so the test remembers which one it was instead of expecting
        // a title.
        const QString first =
            playerctl(affectune + QStringList{QStringLiteral("metadata"), QStringLiteral("title")});
        QVERIFY2(m_titles.contains(first), qPrintable(first));
        const QString all = playerctl(affectune + QStringList{QStringLiteral("metadata")});
        qInfo().noquote() << "playerctl -p affectune metadata:\n" << all;
        for (const char* key : {"mpris:trackid", "mpris:length", "xesam:title", "xesam:artist",
                                "xesam:album", "xesam:url"})
            QVERIFY2(all.contains(QLatin1String(key)), key);
        QVERIFY(all.contains(QLatin1String("Test Band")));

        // The client hears of the next song.
        m_listener.titles.clear();
        // With two titles, one that differs from the first and is in m_titles has to be the other
        // song.
        playerctl(affectune + QStringList{QStringLiteral("next")});
        QTRY_VERIFY(playerctl(affectune + QStringList{QStringLiteral("metadata"),
                                                      QStringLiteral("title")}) != first);
        const QString second =
            playerctl(affectune + QStringList{QStringLiteral("metadata"), QStringLiteral("title")});
        QVERIFY(m_titles.contains(second));
        // QTRY_VERIFY runs the event loop, which is what delivers the signal to the listener.
        QTRY_VERIFY(m_listener.titles.contains(second));

        playerctl(affectune + QStringList{QStringLiteral("position"), QStringLiteral("20")});
        // Position is in microseconds, so 20 s is 20000000. The song plays on meanwhile: read 0.4
        // s after the seek it gives 20400000, well within the 1.5 s allowed.
        QTRY_VERIFY(qAbs(playerProperty(kName, QStringLiteral("Position")).toLongLong() -
                         20000000) < 1500000);
        playerctl(affectune + QStringList{QStringLiteral("pause")});
        QTRY_COMPARE(playerctl(affectune + QStringList{QStringLiteral("status")}),
                     QStringLiteral("Paused"));
        // Read over D-Bus this time, not through playerctl: pausing must not change the song.
        QCOMPARE(titleOf(playerProperty(kName, QStringLiteral("Metadata"))), second);
    }

    void aSecondProgramTakesTheSuffixedName()
    {
        QVERIFY(m_first && m_first->isRunning());
        auto second = program(QStringLiteral("second"), true);
        QVERIFY(second && second->start());
        // The suffix is the process id: process 4321 takes the first program's name followed by
        // .instance4321.
        const QString suffixed = kName + QStringLiteral(".instance%1").arg(second->processId());
        QVERIFY(waitFor([&] { return playerNames().contains(suffixed); }, 30000));
        QCOMPARE(playerNames().value(suffixed), uint(second->processId()));
        QCOMPARE(playerNames().value(kName), uint(m_first->processId()));
        // Exactly two, so the second program holds no further name beside its suffixed one.
        QCOMPARE(playerNames().size(), 2);
        // Quit ends it the way closing its window does.
        QCOMPARE(
            call(suffixed, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")).type(),
            QDBusMessage::ReplyMessage);
        QVERIFY(second->waitForEnd(60000));
        // The bus may drop the name a little after the process has ended, hence the polling.
        QTRY_VERIFY(!playerNames().contains(suffixed));
        QVERIFY(m_first->isRunning());
    }

    void quitEndsTheProgram()
    {
        QVERIFY(m_first && m_first->isRunning());
        // Still paused from playerctlDrivesTheProgram(): the second program's coming and going did
        // not disturb the first one's playback.
        QCOMPARE(playerctl(
                     {QStringLiteral("-p"), QStringLiteral("affectune"), QStringLiteral("status")}),
                 QStringLiteral("Paused"));
        QCOMPARE(
            call(kName, QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")).type(),
            QDBusMessage::ReplyMessage);
        QVERIFY(m_first->waitForEnd(60000));
        QVERIFY(playerNames().isEmpty());
        // The settings were saved as at every close: the switch is still on.
        QSettings settings(m_first->settingsFile(), QSettings::IniFormat);
        // Read through a new QSettings after the process has ended, so this is what the program
        // left on disk.
        QCOMPARE(settings.value(QStringLiteral("Application Definitions/mediaControls")).toBool(),
                 true);
    }
};

// No GUI is needed, but the application object is: its event loop delivers the D-Bus signals.
QTEST_GUILESS_MAIN(TestMediaControlsProcess)
#include "tst_mediacontrols_process.moc"
