/*
 * Keeps a snapshot of an adaptor's properties and signals the difference from the next one.
 * schedule() arms a zero-delay timer that runs check(), which may also be called directly. Either
 * way told becomes the new baseline for the following comparison.
 */
#include "DBusPropertyNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaType>

DBusPropertyNotifier::DBusPropertyNotifier(QObject* adaptor, const QString& interfaceName,
                                           const QString& path, const QString& connectionName,
                                           const QStringList& names)
    : QObject(adaptor), adaptor(adaptor), interfaceName(interfaceName), path(path),
      connectionName(connectionName), names(names)
{
    // Without it QVariant compares track ids by their bytes, and every look
    // would find the metadata changed.
    if (!QMetaType::hasRegisteredComparators<QDBusObjectPath>())
        QMetaType::registerEqualsComparator<QDBusObjectPath>();
    told = read();
    pending.setSingleShot(true);
    pending.setInterval(0);
    connect(&pending, &QTimer::timeout, this, &DBusPropertyNotifier::check);
}

void DBusPropertyNotifier::schedule()
{
    // Further calls before the timer fires join the round already waiting.
    if (!pending.isActive())
        pending.start();
}

QVariantMap DBusPropertyNotifier::read() const
{
    QVariantMap values;
    for (const QString& name : names)
        values.insert(name, adaptor->property(name.toLatin1().constData()));
    return values;
}

bool DBusPropertyNotifier::check()
{
    // A direct call covers a scheduled look too, so that one is dropped.
    pending.stop();
    const QVariantMap now = read();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (told.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    told = now;
    if (changed.isEmpty())
        return false;
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments follow the D-Bus standard's order: interface, changed values, then names
    // invalidated without a value, none here because the values are sent along.
    signal << interfaceName << changed << QStringList();
    return QDBusConnection(connectionName).send(signal);
}
