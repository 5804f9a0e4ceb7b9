#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// Tells D-Bus clients which properties of one exported interface changed:
// it reads the named properties of an adaptor after each round of changes
// and sends org.freedesktop.DBus.Properties.PropertiesChanged with those
// that differ from what clients were last told.
class DBusPropertyNotifier : public QObject
{
    Q_OBJECT
public:
    // `adaptor`'s Qt properties `names`, exported at `path` as `interfaceName`
    // on the connection named `connectionName`. The values now are the start.
    DBusPropertyNotifier(QObject* adaptor, const QString& interfaceName, const QString& path,
                         const QString& connectionName, const QStringList& names);

    // Something may have changed: look once control is back in the event
    // loop, so a burst of changes makes one signal.
    void schedule();
    // Looks now; true when a signal was sent.
    bool check();

private:
    QVariantMap read() const;

    QObject* adaptor;
    QString interfaceName;
    QString path;
    QString connectionName;
    QStringList names;
    QVariantMap told;
    QTimer pending;
};
