#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a log-out, a service manager's stop, Ctrl+C) into
// a Qt signal on the event loop, so the program can quit the orderly way. A
// second such signal while that quit runs ends the process at once, by the
// signal's default action. One instance at a time.
class TerminationSignalHandler : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalHandler(QObject *parent = nullptr);
    // Puts the handlers that were there before back in place.
    ~TerminationSignalHandler() override;

    // False when another instance holds the signals or the system refused.
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private slots:
    void readSignal();

private:
    QSocketNotifier *m_notifier = nullptr;
};
