#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class QWidget;

// org.mpris.MediaPlayer2: who the player is, raising its window and quitting.
// Quit closes the window the way its close button does (the settings are
// saved, the generator told to end). No URI is opened from outside, so the
// schemes and types offered are empty lists.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // Exported on `exported`; `window` is the one to raise and close.
    MprisRootAdaptor(QObject* exported, QWidget* window);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Affectune"); }
    // The name of the installed desktop entry, without ".desktop".
    QString desktopEntry() const { return QStringLiteral("affectune"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    QWidget* window;
};
