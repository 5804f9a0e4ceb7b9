#include "MprisRootAdaptor.h"

#include "QsLog.h"

#include <QMetaObject>
#include <QWidget>

MprisRootAdaptor::MprisRootAdaptor(QObject* exported, QWidget* window)
    : QDBusAbstractAdaptor(exported), window(window)
{
}

void MprisRootAdaptor::Raise()
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void MprisRootAdaptor::Quit()
{
    LOG_INFO() << "[MprisRootAdaptor::Quit] Asked over D-Bus to quit: closing the window";
    // Queued: the caller gets its answer before the window and this service go.
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}
