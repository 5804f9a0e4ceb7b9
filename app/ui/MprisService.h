#pragma once

#include <QObject>
#include <QString>

class DBusPropertyNotifier;
class MusicListContainer;
class MusicPlayerControls;
class QDBusPendingCallWatcher;
class QWidget;

// The window's player on the session bus as an MPRIS player, for the
// desktop's media keys and panels. It exports the two MPRIS interfaces at
// /org/mpris/MediaPlayer2 and asks for "org.mpris.MediaPlayer2.affectune",
// or, when another instance holds that, the name with ".instance<pid>".
// Nothing here waits on the bus daemon: the names are asked for and given
// back asynchronously, so the window never hangs on the bus.
class MprisService : public QObject
{
    Q_OBJECT
public:
    static const QString kServiceName;
    static const QString kObjectPath;

    MprisService(QWidget* window, MusicListContainer* songs, MusicPlayerControls* controls,
                 QObject* parent = nullptr);
    // Gives the name back and takes the object off the bus.
    ~MprisService() override;

    // Exports the object and asks for the name; false (with a log line) when
    // there is no session bus or the object cannot be exported.
    bool start();
    void stop();
    // The name held on the bus; empty until the bus daemon granted one.
    QString serviceName() const { return heldName; }

signals:
    void nameAcquired(const QString& name);

private:
    void requestName(const QString& name);
    void nameRequested(QDBusPendingCallWatcher* watcher, const QString& name, int round);
    void releaseName(const QString& name);
    void connectChanges();

    QWidget* window;
    MusicListContainer* songs;
    MusicPlayerControls* controls;
    QObject* exported = nullptr;
    DBusPropertyNotifier* notifier = nullptr;
    QString heldName;
    // Each start is a round; an answer to an earlier round's request for a
    // name comes too late and the name goes back.
    int round = 0;
    bool running = false;
};
