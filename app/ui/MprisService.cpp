/*
 * Puts the window's player on the session bus and keeps it there between start and stop. start
 * exports an object carrying two adaptors, ties the player's change signals to a notifier, then
 * asks the bus daemon for a name. The answer arrives later in nameRequested, which records the
 * name, tries a second one or gives back one granted too late. A round counter, raised by start
 * and by stop, tells a late answer from a current one.
 */
#include "MprisService.h"

#include "DBusPropertyNotifier.h"
#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"
#include "MusicListContainer.h"
#include "MusicPlayerControls.h"
#include "QsLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

const QString MprisService::kServiceName = QStringLiteral("org.mpris.MediaPlayer2.affectune");
const QString MprisService::kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

namespace {

// RequestName's flag and answers (the bus daemon's own numbers).
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

QDBusMessage busDaemonCall(const QString& method, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call << name;
    return call;
}

} // namespace

MprisService::MprisService(QWidget* window, MusicListContainer* songs,
                           MusicPlayerControls* controls, QObject* parent)
    : QObject(parent), window(window), songs(songs), controls(controls)
{
}

MprisService::~MprisService()
{
    stop();
}

bool MprisService::start()
{
    if (running)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        LOG_WARN() << "[MprisService::start] No session bus, so no media controls:"
                   << bus.lastError().message();
        return false;
    }
    // The adaptors attach to this plain QObject as children, so deleting it takes them along and
    // start can build a fresh set.
    exported = new QObject(this);
    new MprisRootAdaptor(exported, window);
    auto* player = new MprisPlayerAdaptor(exported, songs, controls);
    if (!bus.registerObject(kObjectPath, exported, QDBusConnection::ExportAdaptors)) {
        LOG_WARN() << "[MprisService::start] Cannot export" << kObjectPath
                   << "on the session bus:" << bus.lastError().message();
        delete exported;
        exported = nullptr;
        return false;
    }
    notifier =
        new DBusPropertyNotifier(player, QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                 kObjectPath, bus.name(), MprisPlayerAdaptor::notifiedProperties());
    connectChanges();
    running = true;
    ++round;
    // Ask for the name last: a client that sees it appear finds the object already exported.
    requestName(kServiceName);
    return true;
}

void MprisService::connectChanges()
{
    // The notifier is the connections' context object, so they end with it and the captured
    // pointer is not used after its deletion.
    DBusPropertyNotifier* n = notifier;
    auto look = [n] { n->schedule(); };
    connect(songs, &MusicListContainer::playbackChanged, n, look);
    connect(songs, &MusicListContainer::shownListChanged, n, look);
    // The tracking image may be drawn while the song plays.
    connect(songs, &MusicListContainer::musicTick, n, look);
    connect(controls, &MusicPlayerControls::volumeLevelChanged, n, look);
}

void MprisService::stop()
{
    if (!running)
        return;
    // A request still under way now carries an old round, so a grant that arrives from here on is
    // not taken as heldName.
    running = false;
    ++round;
    QDBusConnection::sessionBus().unregisterObject(kObjectPath);
    delete exported;
    exported = nullptr;
    notifier = nullptr;
    if (!heldName.isEmpty()) {
        LOG_INFO() << "[MprisService::stop] Media controls off:" << heldName << "given back";
        releaseName(heldName);
        heldName.clear();
    }
}

void MprisService::requestName(const QString& name)
{
    QDBusMessage call = busDaemonCall(QStringLiteral("RequestName"), name);
    // The bus method takes an unsigned 32-bit flag, hence the uint constant. With it a taken name
    // is refused at once and not queued for, which lets nameRequested try the second name.
    call << kDoNotQueue;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The round is copied into the lambda, since the member may have moved on by the time the bus
    // answers. Example: asked in round 1, stopped in round 2, so 1 != 2 and the name goes back.
    const int asked = round;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, asked](QDBusPendingCallWatcher* w) { nameRequested(w, name, asked); });
}

void MprisService::nameRequested(QDBusPendingCallWatcher* watcher, const QString& name, int asked)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        LOG_WARN() << "[MprisService::nameRequested] The bus refused" << name << ":"
                   << reply.error().message();
        return;
    }
    const uint answer = reply.value();
    const bool granted = answer == kPrimaryOwner || answer == kAlreadyOwner;
    // Granted after a stop: back it goes. After a stop and a new start the
    // newer request answers for itself.
    if (granted && asked != round) {
        if (!running)
            releaseName(name);
        return;
    }
    if (granted) {
        // Set before the signal, so a slot that calls serviceName() gets the new name.
        heldName = name;
        LOG_INFO() << "[MprisService::nameRequested] Media controls on the session bus as" << name;
        emit nameAcquired(name);
        return;
    }
    if (asked == round && name == kServiceName) {
        // Another instance has the plain name: MPRIS's form for a second one.
        requestName(kServiceName + QStringLiteral(".instance") +
                    QString::number(QCoreApplication::applicationPid()));
        return;
    }
    if (asked == round)
        LOG_WARN() << "[MprisService::nameRequested]" << name << "is taken: no media controls";
}

void MprisService::releaseName(const QString& name)
{
    QDBusConnection::sessionBus().asyncCall(busDaemonCall(QStringLiteral("ReleaseName"), name));
}
