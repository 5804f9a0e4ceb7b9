#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a session ending, a kill, Ctrl+C in a
// terminal) into a signal on the event loop, so the window closes as if the
// user had closed it: settings saved, worker and generator stopped. One per
// process; the signal handler only writes a byte to a socket.
class TerminationWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

signals:
    void terminationRequested(int signalNumber);

private slots:
    void readSignal();

private:
    QSocketNotifier* notifier = nullptr;
    QList<int> installed;
};
