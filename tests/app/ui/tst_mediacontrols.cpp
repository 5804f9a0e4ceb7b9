// The window's player on a private session bus (the test runs under
// dbus-run-session), driven by playerctl and by a D-Bus client connection of
// the test's own, beside the real window: its controls and the bus must agree.
// The window stands on real parts: the database, the worker, the models, a
// real Curvewright and MP3s made by lame.
#include "AudioFixtures.h"
#include "MainWindow.h"
#include "MusicInfo.h"
#include "MusicInfoTable.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WidgetTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// playerctl names a player by what follows the "org.mpris.MediaPlayer2." prefix, so this bus name
// is the "affectune" that playerctl() passes with -p and that the list of players must show.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.affectune");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// trackIdOf() appends the song's id: id 7 becomes ".../track/7". The seeking rows build both the
// right and the stale track from it, so it must match the window's own mpris:trackid, which
// skipping() checks.
const QString kTrackPrefix = QStringLiteral("/org/affectune/Affectune/track/");
// Times on the bus are whole microseconds in 64 bits: 8 * kSecond is 8000000.
constexpr qlonglong kSecond = 1000000;
// Songs play in real time: a position read a moment after a jump is this close.
constexpr qlonglong kSlack = kSecond;

// QtDBus hands over a map nested in a variant still packed as a QDBusArgument, on which toMap()
// would give an empty map. An invalid variant, as from a failed property(), ends as an empty map
// too.
QVariantMap asMap(const QVariant& v)
{
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

} // namespace

// What a client of the bus is told by the player.
class BusListener : public QObject
{
    Q_OBJECT
public:
    // Oldest first, and it grows until a test clears it. A test that must see the effect of its
    // own command clears it before sending that command.
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

    // The last value of `name` in a PropertiesChanged, or an invalid one.
    QVariant lastChange(const QString& name) const
    {
        // A signal carries only the properties that changed, so the newest entry may lack the
        // name. With {PlaybackStatus: Playing} followed by {Metadata: ...}, a search for
        // PlaybackStatus passes over the second and finds "Playing" in the first.
        for (int i = changes.size() - 1; i >= 0; --i)
            if (changes.at(i).contains(name))
                return changes.at(i).value(name);
        return {};
    }

public slots:
    // The signal belongs to the Properties interface, which serves both of the player's interfaces
    // at the one path, and it names the interface it speaks for. Changes of the root interface are
    // dropped here, so the counts made on `changes` are of the player alone.
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                           const QStringList&)
    {
        if (interfaceName == kPlayer)
            changes << changed;
    }
    void seeked(qlonglong position) { seeks << position; }
};

// The tests share one window and run in the order they are declared, each taking over the song,
// volume and shuffle state left by the one before. Most of them send a command through call() or
// playerctl(), or click a control, then poll the other side with QTRY macros, as the bus answers
// and the signals reach m_listener only while events are processed.
class TestMediaControls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    // Holds the settings file of the run, so that the user's own is neither read nor changed.
    QTemporaryDir m_config;
    QTemporaryDir m_socket;
    QString m_library;
    // Declared after the directories, so even without cleanupTestCase() it would be destroyed
    // before they are removed.
    std::unique_ptr<MainWindow> m_window;
    BusListener m_listener;

    // Looks up the connection that initTestCase() opened under this name; before that it yields
    // one that is not connected. It is apart from sessionBus(), so what it sends passes through
    // the bus daemon like the calls of another program.
    static QDBusConnection client() { return QDBusConnection(QStringLiteral("test client")); }
    // The service answers on this thread: the call waits with the events going.
    static QDBusMessage call(const QString& method, const QVariantList& args = {},
                             const QString& interfaceName = kPlayer)
    {
        // The C++ type of each argument decides its type on the bus: a qlonglong goes out as a
        // 64-bit integer, a QString as a string, a QDBusObjectPath as an object path. A method
        // called with other types than it declares is not found.
        QDBusMessage m = QDBusMessage::createMethodCall(kName, kPath, interfaceName, method);
        m.setArguments(args);
        // A refusal or ten seconds without an answer comes back as an ErrorMessage, so callers
        // judge by type(). As events run during the wait, timers and signals of the window may be
        // handled before this returns.
        return client().call(m, QDBus::BlockWithGui, 10000);
    }
    // Get answers with a variant inside a variant, hence the two steps of unwrapping. A failed
    // call gives an invalid QVariant, which status() turns into an empty string and position()
    // into 0, so a QTRY macro around them simply tries again.
    static QVariant property(const QString& name, const QString& interfaceName = kPlayer)
    {
        const QDBusMessage reply = call(QStringLiteral("Get"), {interfaceName, name},
                                        QStringLiteral("org.freedesktop.DBus.Properties"));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    static QDBusMessage setProperty(const QString& name, const QVariant& value)
    {
        // The value must be wrapped as a QDBusVariant, since Set takes a variant as its third
        // argument. A bare 0.4 would be sent as a double and match no such method.
        return call(QStringLiteral("Set"),
                    {kPlayer, name, QVariant::fromValue(QDBusVariant(value))},
                    QStringLiteral("org.freedesktop.DBus.Properties"));
    }
    static QString status() { return property(QStringLiteral("PlaybackStatus")).toString(); }
    static QVariantMap metadata() { return asMap(property(QStringLiteral("Metadata"))); }
    static qlonglong position() { return property(QStringLiteral("Position")).toLongLong(); }
    // Asks the bus daemon who owns the name, not the player, so it gives a plain false once the
    // player has left.
    static bool nameOnBus() { return client().interface()->isServiceRegistered(kName).value(); }
    // playerctl's answer; the window keeps answering the bus meanwhile.
    static QString playerctl(const QStringList& args)
    {
        // The child process puts its question to this very thread, so waitForFinished() would
        // stall both until the time ran out. If it still runs after 15 s, the text returned
        // matches no expected value, and QProcess kills the child as it goes out of scope.
        QProcess p;
        p.start(QStringLiteral("playerctl"),
                QStringList{QStringLiteral("-p"), QStringLiteral("affectune")} + args);
        if (!p.waitForStarted() ||
            !waitFor([&p] { return p.state() == QProcess::NotRunning; }, 15000))
            return QStringLiteral("<playerctl did not answer>");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    MusicListContainer* songs() const { return m_window->songList(); }
    MusicPlayerControls* controls() const { return m_window->playerControls(); }
    QString playButtonIcon() const
    {
        return controls()
            ->findChild<QAbstractButton*>(QStringLiteral("playPausePushButton"))
            ->property("iconName")
            .toString();
    }
    // The lookup goes by object name, which makes the names in the window's form part of what
    // these tests rest on, "fowardPushButton" spelled just so.
    QAbstractButton* button(const char* name) const
    {
        return controls()->findChild<QAbstractButton*>(QLatin1String(name));
    }
    QString trackIdOf(const MusicInfo* mi) const
    {
        return kTrackPrefix + QString::number(mi->id());
    }

    // Brings any state to a song that is running, without a second Play if one is already under
    // way. A QTRY macro that fails in a helper records the failure and leaves the helper only; the
    // calling test goes on.
    void play()
    {
        if (status() != QLatin1String("Playing"))
            call(QStringLiteral("Play"));
        QTRY_COMPARE(status(), QStringLiteral("Playing"));
        // Under way, not still loading: a jump needs the song's length known.
        QTRY_VERIFY(position() > 0);
    }
    // Paused at `us` into the song, so positions hold still while they are read.
    void pauseAt(qlonglong us)
    {
        // The order counts: playing makes the song's length known, pausing stops the position, and
        // only then is the jump sent, so the place reached is the place kept.
        play();
        call(QStringLiteral("Pause"));
        QTRY_COMPARE(status(), QStringLiteral("Paused"));
        // SetPosition is ignored unless it names the current track, so the id is asked for afresh
        // on each call.
        const QString track =
            metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
        call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(track)), us});
        // For 8 s, positions above 7000000 and below 9000000 pass.
        QTRY_VERIFY(qAbs(position() - us) < kSlack);
    }

private slots:
    void initTestCase()
    {
        MusicInfo::registerMetaTypes();
        // When initTestCase() fails, QtTest runs none of the tests, so a missing bus gives this
        // one message instead of a failure in each of them.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "no session bus: run the test under dbus-run-session");
        QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("test client"))
                    .isConnected());
        // The empty service name takes the signal from any sender at this path. The subscription
        // can thus be made before the window exists, and it still holds after the player has left
        // the bus and come back. The slot's arguments must match the signal's: a string, a map and
        // a string list.
        QVERIFY(client().connect(QString(), kPath,
                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"), &m_listener,
                                 SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(client().connect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), &m_listener,
                                 SLOT(seeked(qlonglong))));

        QVERIFY(m_work.isValid() && m_config.isValid() && m_socket.isValid());
        // Both variables must be set before the settings are opened and the window is built below:
        // Qt finds the settings folder through the first and QDir::tempPath() through the second.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        qputenv("TMPDIR", QFile::encodeName(m_socket.path()));
        // GStreamer's fakesink in real time (the back end's own fallback for a
        // sink it does not know): songs must still be playing while they are checked.
        qputenv("PHONON_GST_AUDIOSINK", "fake");
        // Relative paths count from here on: the Curvewright link made below lands in this
        // directory, and theTrackingImageIsTheArt() looks for resources/moodtrack under it.
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(
            TestFiles::prepareWorkingDir(QStringLiteral(AFFECTUNE_RESOURCES_DIR), m_work.path()));
        QVERIFY(QFile::link(QStringLiteral(CURVEWRIGHT_BINARY), QStringLiteral("Curvewright")));

        // Names a URL must encode, and tags of three kinds.
        m_library = m_work.filePath(QStringLiteral("my music #1"));
        QVERIFY(QDir().mkpath(m_library));
        const QStringList titles{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                 QStringLiteral("Gamma")};
        // Three different tones of 220, 440 and 660 Hz, each 30 s long. The seeking rows count on
        // that length: 20 s lies inside a song and 31 s past its end.
        for (int i = 0; i < titles.size(); ++i) {
            const QString wav = m_work.filePath(QStringLiteral("s%1.wav").arg(i));
            QVERIFY(AudioFixtures::writeWav(
                wav, AudioFixtures::harmonicTone(220.0 * (i + 1), 4, 44100, 30), 44100, 2));
            // The first file is "0 ünï Alpha%.mp3" in the folder "my music #1". In a URL its
            // spaces, the '#', the '%' and the two accented letters must all be percent-encoded.
            QVERIFY(AudioFixtures::encodeMp3(
                wav, m_library + QStringLiteral("/%1 ünï %2%.mp3").arg(i).arg(titles[i]),
                {QStringLiteral("-b"), QStringLiteral("128"), QStringLiteral("--tt"), titles[i],
                 QStringLiteral("--ta"), QStringLiteral("Artist %1").arg(i), QStringLiteral("--tl"),
                 QStringLiteral("Album"), QStringLiteral("--add-id3v2")}));
        }
        // Written and synced to disk before the window is made, so that it starts with this one
        // music folder and with the player switched on.
        QSettings settings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
        settings.beginGroup(QStringLiteral("Application Definitions"));
        settings.setValue(QStringLiteral("musicFolders"), QStringList{m_library});
        settings.setValue(QStringLiteral("mediaControls"), true);
        settings.endGroup();
        settings.sync();

        m_window.reset(new MainWindow);
        m_window->show();
        m_window->setupViews();
        QVERIFY(WidgetTest::showAndWait(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(nameOnBus(), 10000);
        // The songs are first analysed for real, hence the three minutes. The tests after this
        // need all three: a next and a previous song that differ from the current one.
        QTRY_COMPARE_WITH_TIMEOUT(songs()->shownCount(), 3, 180000);
    }

    // Without this the window would outlive m_listener, which is declared after it and so
    // destroyed before it.
    void cleanupTestCase() { m_window.reset(); }

    // Must stay the first test: it expects a window in which nothing has been played yet, so
    // "Stopped", no metadata, nothing to seek in and full volume.
    void thePlayerIsOnTheBus()
    {
        QCOMPARE(property(QStringLiteral("Identity"), kRoot).toString(),
                 QStringLiteral("Affectune"));
        QCOMPARE(property(QStringLiteral("DesktopEntry"), kRoot).toString(),
                 QStringLiteral("affectune"));
        QCOMPARE(property(QStringLiteral("HasTrackList"), kRoot).toBool(), false);
        QCOMPARE(property(QStringLiteral("CanQuit"), kRoot).toBool(), true);
        QCOMPARE(property(QStringLiteral("CanRaise"), kRoot).toBool(), true);
        QVERIFY(property(QStringLiteral("SupportedUriSchemes"), kRoot).toStringList().isEmpty());
        // The list is the full answer, not a search in it: on a private bus no other player can
        // appear.
        QCOMPARE(playerctl({QStringLiteral("-l")}).split(QLatin1Char('\n')),
                 QStringList{QStringLiteral("affectune")});
        QCOMPARE(status(), QStringLiteral("Stopped"));
        QVERIFY(metadata().isEmpty());
        QCOMPARE(property(QStringLiteral("CanPlay")).toBool(), true);
        // True with no song chosen yet, while CanSeek below is false until there is a song to seek
        // in.
        QCOMPARE(property(QStringLiteral("CanGoNext")).toBool(), true);
        QCOMPARE(property(QStringLiteral("CanSeek")).toBool(), false);
        QCOMPARE(property(QStringLiteral("Rate")).toDouble(), 1.0);
        QCOMPARE(property(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));
        QCOMPARE(property(QStringLiteral("Volume")).toDouble(), 1.0);
    }

    // One after another, each from the state the one before left.
    void playbackCommands_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        // The order of the rows is part of the test. Run alone, the row "Pause" would start from
        // "Stopped" and stay there, as the row "Pause while stopped" shows, and not reach
        // "Paused".
        QTest::newRow("playerctl play starts the first song") << "playerctl"
                                                              << "play"
                                                              << "Playing";
        QTest::newRow("Play while playing keeps playing") << "bus"
                                                          << "Play"
                                                          << "Playing";
        QTest::newRow("Pause") << "bus"
                               << "Pause"
                               << "Paused";
        QTest::newRow("playerctl pause while paused stays paused") << "playerctl"
                                                                   << "pause"
                                                                   << "Paused";
        QTest::newRow("PlayPause goes on") << "bus"
                                           << "PlayPause"
                                           << "Playing";
        QTest::newRow("playerctl play-pause pauses") << "playerctl"
                                                     << "play-pause"
                                                     << "Paused";
        QTest::newRow("Play goes on") << "bus"
                                      << "Play"
                                      << "Playing";
        QTest::newRow("Stop") << "bus"
                              << "Stop"
                              << "Stopped";
        // The status is not the only thing at stake: playbackCommands() also checks that the
        // metadata is still empty, so this Pause must not bring a song back.
        QTest::newRow("Pause while stopped stays stopped") << "bus"
                                                           << "Pause"
                                                           << "Stopped";
        QTest::newRow("PlayPause after a stop starts again") << "bus"
                                                             << "PlayPause"
                                                             << "Playing";
    }

    void playbackCommands()
    {
        QFETCH(QString, by);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        // Only the bus call has a reply to check. What playerctl achieved is seen from the status
        // polled next, which is the same check for both ways.
        if (by == QLatin1String("bus"))
            QCOMPARE(call(command).type(), QDBusMessage::ReplyMessage);
        else
            playerctl({command});
        QTRY_COMPARE(status(), expected);
        QCOMPARE(playerctl({QStringLiteral("status")}), expected);
        // The window says the same.
        QCOMPARE(songs()->isPlaying(), expected == QLatin1String("Playing"));
        // The icon shows what a click would do, not what is going on: "pause" while a song plays,
        // "play" when paused or stopped.
        QCOMPARE(playButtonIcon(), expected == QLatin1String("Playing") ? QStringLiteral("pause")
                                                                        : QStringLiteral("play"));
        // The listener is not cleared between rows. A row that changes nothing, such as Play while
        // playing, sends no new signal and is met by the last one before it.
        QTRY_COMPARE(m_listener.lastChange(QStringLiteral("PlaybackStatus")).toString(), expected);
        // After a stop no song is named to clients, so the current song is looked at only in the
        // other two states.
        if (expected == QLatin1String("Stopped"))
            QVERIFY(metadata().isEmpty());
        else
            QCOMPARE(metadata().value(QStringLiteral("xesam:title")).toString(),
                     songs()->currentSong()->title());
    }

    void skipping_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("step");
        QTest::newRow("Next") << "bus"
                              << "Next" << 1;
        QTest::newRow("playerctl next") << "playerctl"
                                        << "next" << 1;
        QTest::newRow("Previous") << "bus"
                                  << "Previous" << -1;
        QTest::newRow("playerctl previous") << "playerctl"
                                            << "previous" << -1;
    }

    void skipping()
    {
        QFETCH(QString, by);
        QFETCH(QString, command);
        QFETCH(int, step);
        play();
        MusicInfo* before = songs()->currentSong();
        QVERIFY(before);
        MusicInfoTable* table = m_window->table();
        // Asked of the table before the command is sent, since the neighbours are those of the
        // song playing now.
        MusicInfo* expected = step > 0 ? table->nextMusic(before) : table->previousMusic(before);
        // If the table gave back the same song, the wait for the skip below would succeed without
        // any skip.
        QVERIFY(expected && expected != before);
        // Cleared after play(), which may itself have announced a song; the Metadata found below
        // then belongs to this skip.
        m_listener.changes.clear();
        if (by == QLatin1String("bus"))
            QCOMPARE(call(command).type(), QDBusMessage::ReplyMessage);
        else
            playerctl({command});
        QTRY_COMPARE(songs()->currentSong(), expected);

        // Clients are told, and what they are told is the song the window plays.
        QTRY_VERIFY(m_listener.lastChange(QStringLiteral("Metadata")).isValid());
        // The map inside the signal arrives packed, as it does from Get, so it goes through
        // asMap() too.
        const QVariantMap told = asMap(m_listener.lastChange(QStringLiteral("Metadata")));
        QCOMPARE(told.value(QStringLiteral("xesam:title")).toString(), expected->title());
        const QVariantMap now = metadata();
        QCOMPARE(now.value(QStringLiteral("xesam:title")).toString(), expected->title());
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}),
                 expected->title());
        QCOMPARE(controls()->findChild<QLabel*>(QStringLiteral("musicInfoLabel"))->toolTip(),
                 expected->title());
        QCOMPARE(now.value(QStringLiteral("xesam:artist")).toStringList(),
                 QStringList{expected->artist()});
        QCOMPARE(now.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Album"));
        // The URL names the very file, however odd its name.
        const QUrl url(now.value(QStringLiteral("xesam:url")).toString(), QUrl::StrictMode);
        // StrictMode makes a wrongly encoded URL invalid instead of repairing it.
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("file"));
        // A '#' left as it is would begin the URL's fragment, and the path would end at "my music
        // ". The song's own file name is made absolute first, for the comparison is of plain text.
        QCOMPARE(url.toLocalFile(), QFileInfo(expected->fileName()).absoluteFilePath());
        // An MP3 encoder pads the sound a little, so anything within a tenth of a second of 30 s
        // will do.
        QVERIFY(qAbs(now.value(QStringLiteral("mpris:length")).toLongLong() - 30 * kSecond) <
                kSecond / 10);
        const QDBusObjectPath id =
            now.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
        QCOMPARE(id.path(), trackIdOf(expected));
    }

    // The image is drawn while the program runs, which can take up to two minutes here; once the
    // file exists, the metadata must come to name it. The path holds the song's id and is relative
    // to the working directory set in initTestCase().
    void theTrackingImageIsTheArt()
    {
        play();
        const MusicInfo* song = songs()->currentSong();
        const QString image =
            QFileInfo(QStringLiteral("resources/moodtrack/%1.PNG").arg(song->id()))
                .absoluteFilePath();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(image), 120000);
        QTRY_COMPARE(
            QUrl(metadata().value(QStringLiteral("mpris:artUrl")).toString()).toLocalFile(), image);
    }

    // Clients are told of changes only: the ticks of a song playing on, its
    // image drawn, are none.
    void aSongPlayingOnIsNoChange()
    {
        play();
        // Lets the signals that play() set off arrive before the list is emptied; one coming later
        // would be counted as a change.
        QTest::qWait(600);
        m_listener.changes.clear();
        QTest::qWait(1600);
        // Without this a song that had stopped would pass, as silence on the bus is what the test
        // looks for.
        QVERIFY(songs()->isPlaying());
        QCOMPARE(m_listener.changes.size(), 0);
    }

    // Each row starts paused 8 s into the song.
    void seeking_data()
    {
        // For SetPosition the argument is a place in the song, for Seek an offset from the present
        // one: from 8 s, Seek by 5 s expects 13 s and Seek by -3 s expects 5 s.
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("staleTrack");
        QTest::addColumn<qlonglong>("argument");
        QTest::addColumn<qlonglong>("expected"); // -1: the next song
        QTest::addColumn<bool>("seeked");
        // Must be the same 8 s that seeking() hands to pauseAt(), as the ignored jumps expect to
        // find the song still there.
        const qlonglong base = 8 * kSecond;
        QTest::newRow("SetPosition")
            << "SetPosition" << false << 20 * kSecond << 20 * kSecond << true;
        QTest::newRow("SetPosition to the start") << "SetPosition" << false << 0LL << 0LL << true;
        QTest::newRow("SetPosition of a stale track is ignored")
            << "SetPosition" << true << 3 * kSecond << base << false;
        QTest::newRow("SetPosition before the start is ignored")
            << "SetPosition" << false << -kSecond << base << false;
        QTest::newRow("SetPosition past the end is ignored")
            << "SetPosition" << false << 31 * kSecond << base << false;
        QTest::newRow("Seek forward") << "Seek" << false << 5 * kSecond << 13 * kSecond << true;
        QTest::newRow("Seek back") << "Seek" << false << -3 * kSecond << 5 * kSecond << true;
        QTest::newRow("Seek back past the start goes to the start")
            << "Seek" << false << -100 * kSecond << 0LL << true;
        // 8 s + 40 s is 48 s, past the end of a 30 s song. seeking() returns once the next song is
        // current, so the last column is not looked at in rows that expect -1.
        QTest::newRow("Seek past the end is the next song")
            << "Seek" << false << 40 * kSecond << -1LL << false;
        // Adding this offset to the position of 8 s does not fit in 64 signed bits; a wrapped sum
        // would be negative and look like a jump to the start.
        QTest::newRow("Seek by the largest offset is the next song")
            << "Seek" << false << std::numeric_limits<qlonglong>::max() << -1LL << false;
        // The smallest 64-bit number has no positive counterpart, so it cannot simply be negated
        // to get a distance.
        QTest::newRow("Seek back by the largest offset is the start")
            << "Seek" << false << std::numeric_limits<qlonglong>::min() << 0LL << true;
    }

    void seeking()
    {
        QFETCH(QString, method);
        QFETCH(bool, staleTrack);
        QFETCH(qlonglong, argument);
        QFETCH(qlonglong, expected);
        QFETCH(bool, seeked);
        pauseAt(8 * kSecond);
        // Read after pauseAt() and anew for each row, since rows that end in the next song leave
        // that one current.
        MusicInfo* song = songs()->currentSong();
        MusicInfo* next = m_window->table()->nextMusic(song);
        // pauseAt() jumps as well and so causes a Seeked of its own, which must not be counted
        // below.
        m_listener.seeks.clear();
        QDBusMessage reply;
        if (method == QLatin1String("Seek")) {
            reply = call(method, {argument});
        } else {
            // Another song's id, as a client holding an old track would send.
            const QString id = staleTrack ? trackIdOf(next) : trackIdOf(song);
            reply = call(method, {QVariant::fromValue(QDBusObjectPath(id)), argument});
        }
        // A jump that is ignored is still answered normally, not with an error. Only the position
        // and the missing Seeked tell it from one that was carried out.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        if (expected < 0) {
            QTRY_COMPARE(songs()->currentSong(), next);
            return;
        }
        // The song is paused, so the position read is the place of the jump itself and does not
        // run away during the polling.
        QTRY_VERIFY2(qAbs(position() - expected) < kSlack,
                     qPrintable(QStringLiteral("at %1 µs").arg(position())));
        QCOMPARE(songs()->currentSong(), song);
        if (seeked) {
            QTRY_COMPARE(m_listener.seeks.size(), 1);
            QVERIFY(qAbs(m_listener.seeks.first() - expected) < kSlack);
        } else {
            // That nothing comes cannot be polled for, as a QTRY macro would be content at once; a
            // stray signal gets 300 ms to show up.
            QTest::qWait(300);
            QVERIFY(m_listener.seeks.isEmpty());
        }
    }

    // The other direction: each click in the window must be told to clients without their asking.
    // The steps build on one another, so the second click on a button undoes the first and leaves
    // shuffle off and the volume at 1.
    void theWindowsControlsReachTheBus()
    {
        play();
        m_listener.changes.clear();
        m_listener.seeks.clear();
        MusicInfo* next = m_window->table()->nextMusic(songs()->currentSong());
        QTest::mouseClick(button("fowardPushButton"), Qt::LeftButton);
        QTRY_COMPARE(asMap(m_listener.lastChange(QStringLiteral("Metadata")))
                         .value(QStringLiteral("xesam:title"))
                         .toString(),
                     next->title());
        QTest::mouseClick(button("playPausePushButton"), Qt::LeftButton);
        QTRY_COMPARE(m_listener.lastChange(QStringLiteral("PlaybackStatus")).toString(),
                     QStringLiteral("Paused"));
        QTest::mouseClick(button("shufflePushButton"), Qt::LeftButton);
        // The wait for true comes first for a reason: lastChange() is invalid when nothing was
        // told, and that reads as false, so only after a true does the false below prove a second
        // signal.
        QTRY_COMPARE(m_listener.lastChange(QStringLiteral("Shuffle")).toBool(), true);
        QTest::mouseClick(button("shufflePushButton"), Qt::LeftButton);
        QTRY_COMPARE(m_listener.lastChange(QStringLiteral("Shuffle")).toBool(), false);
        // Muting has no property of its own on the bus: clients see the volume drop to 0, and
        // return to its old level with the next click.
        QTest::mouseClick(button("volumeToolButton"), Qt::LeftButton);
        QTRY_COMPARE(m_listener.lastChange(QStringLiteral("Volume")).toDouble(), 0.0);
        // Two clicks, not a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mouseClick(button("volumeToolButton"), Qt::LeftButton);
        QTRY_COMPARE(m_listener.lastChange(QStringLiteral("Volume")).toDouble(), 1.0);
        // A step of the position slider is a jump in the song.
        auto* slider = controls()->findChild<QSlider*>(QStringLiteral("musicHorizontalSlider"));
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_PageUp);
        QTRY_COMPARE(m_listener.seeks.size(), 1);
    }

    void settingsOverTheBus_data()
    {
        // `expected` is what the property reads afterwards. Where `accepted` is false it is the
        // value from before, as a refused Set must leave nothing behind.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Volume") << "Volume" << QVariant(0.4) << QVariant(0.4) << true;
        // Values out of range are not refused but brought to the nearest end: 2.5 becomes 1.0 and,
        // in the next row, -0.5 becomes 0.0.
        QTest::newRow("Volume above 1 is 1") << "Volume" << QVariant(2.5) << QVariant(1.0) << true;
        QTest::newRow("negative Volume is silence")
            << "Volume" << QVariant(-0.5) << QVariant(0.0) << true;
        QTest::newRow("Shuffle on") << "Shuffle" << QVariant(true) << QVariant(true) << true;
        // The window's button flips shuffle, but Set must put it to the value given: done by a
        // flip, this second "on" would turn it off.
        QTest::newRow("Shuffle on again") << "Shuffle" << QVariant(true) << QVariant(true) << true;
        QTest::newRow("Shuffle off") << "Shuffle" << QVariant(false) << QVariant(false) << true;
        QTest::newRow("LoopStatus is fixed") << "LoopStatus" << QVariant(QStringLiteral("None"))
                                             << QVariant(QStringLiteral("Playlist")) << false;
        QTest::newRow("Rate is fixed") << "Rate" << QVariant(2.0) << QVariant(1.0) << false;
    }

    void settingsOverTheBus()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(bool, accepted);
        const QDBusMessage reply = setProperty(name, value);
        // Rate and LoopStatus can be read but not set, so the answer to them must be an error and
        // not a silent success.
        QCOMPARE(reply.type() == QDBusMessage::ReplyMessage, accepted);
        QCOMPARE(property(name), expected);
        if (name == QLatin1String("Volume")) {
            QCOMPARE(controls()->volumeLevel(), expected.toDouble());
            // Holds for the row that ends at 0.0 too: a volume of zero set by a client is a level,
            // not the mute button pressed.
            QVERIFY(!controls()->isMuted());
        }
        if (name == QLatin1String("Shuffle")) {
            QCOMPARE(songs()->isShuffleOn(), expected.toBool());
            QCOMPARE(button("shufflePushButton")->property("iconName").toString(),
                     expected.toBool() ? QStringLiteral("shuffle_alt") : QStringLiteral("shuffle"));
        }
    }

    void outsideInputIsRefused()
    {
        play();
        MusicInfo* song = songs()->currentSong();
        // A real, playable file that lies beside the library folder, not in it, so the refusal
        // cannot be put down to a missing file.
        const QString elsewhere =
            QUrl::fromLocalFile(m_work.filePath(QStringLiteral("s0.wav"))).toString();
        const QDBusMessage open = call(QStringLiteral("OpenUri"), {elsewhere});
        QCOMPARE(open.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(open.errorName(), QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));
        // Wrong argument types are refused by the bus layer, and nothing moves.
        QCOMPARE(call(QStringLiteral("Seek"), {QStringLiteral("10")}).type(),
                 QDBusMessage::ErrorMessage);
        // "/x" would do as an object path, but it is sent as a string, and the types are what the
        // bus goes by.
        QCOMPARE(call(QStringLiteral("SetPosition"), {QStringLiteral("/x"), 1LL}).type(),
                 QDBusMessage::ErrorMessage);
        QCOMPARE(songs()->currentSong(), song);
        QCOMPARE(status(), QStringLiteral("Playing"));
        // Still the three songs of the library: the WAV offered above was not added.
        QCOMPARE(songs()->getMusicList().size(), 3);
    }

    void raiseShowsTheWindow()
    {
        // Minimizing and restoring go through the window system and may take effect later, so both
        // are polled for.
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        QCOMPARE(call(QStringLiteral("Raise"), {}, kRoot).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!m_window->isMinimized());
        QVERIFY(m_window->isVisible());
    }

    // Through the Definitions window, as the user does it.
    void theSwitchTakesThePlayerOffTheBusAndBack()
    {
        // Off first, then on, so the player is back on the bus at the end.
        for (const bool on : {false, true}) {
            // Called by name, so openSettings must stay a slot or be invokable. The call has to
            // return with the dialog still open, for the dialog is looked for and filled in
            // afterwards.
            QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openSettings"));
            QCheckBox* box = nullptr;
            // The macro runs the lambda again and again until the dialog is visible, and each run
            // stores its result in `box`, null as long as there is none.
            QTRY_VERIFY((box = [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("DefinitionsDialog") && w->isVisible())
                        return w->findChild<QCheckBox*>(QStringLiteral("mediaControlsCheckBox"));
                return static_cast<QCheckBox*>(nullptr);
            }()));
            // The box must show the state now in force. In the second round this also proves that
            // the "off" of the first was kept.
            QVERIFY(box->isChecked() != on);
            box->setChecked(on);
            QTest::mouseClick(
                box->window()->findChild<QAbstractButton*>(QStringLiteral("okButton")),
                Qt::LeftButton);
            QTRY_COMPARE(nameOnBus(), on);
            QCOMPARE(playerctl({QStringLiteral("-l")}).contains(QLatin1String("affectune")), on);
        }
        // Back on the bus, the player must report the song the window already has. One was chosen
        // by the earlier tests, so "Stopped" is not among the answers.
        QCOMPARE(status(),
                 songs()->isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused"));
    }
};

// The .moc file included below holds the meta-object code of the two Q_OBJECT classes defined in
// this source file; without it they would not link.
QTEST_MAIN(TestMediaControls)
#include "tst_mediacontrols.moc"
