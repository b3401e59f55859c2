#pragma once

#include <QAtomicInt>
#include <QObject>

class HangDetectorHelper;
class QThread;

// A watchdog for the event loop of the thread the detector lives on: a helper
// thread pings it every delay() ms and reports a hang to the delegate when the
// previous ping is still unanswered. After a report the pings stop.
class HangDetector : public QObject
{
    Q_OBJECT

public:
    class Delegate
    {
    public:
        virtual ~Delegate();
        // Called on the watched thread; false counts as no answer.
        virtual bool didMakeProgress();
        // Called on the helper thread.
        virtual void hangDetected(HangDetector *detector) = 0;
    };

    explicit HangDetector(Delegate *delegate, QObject *parent = nullptr);
    ~HangDetector() override;

    // Needs a delegate; set a useful delay first.
    void start();

    int delay() const { return m_delay.loadAcquire(); }
    void setDelay(int milliseconds) { m_delay.storeRelease(milliseconds); }

    void handleHang();

public slots:
    void respondToPing();

private:
    Delegate *m_delegate;
    QAtomicInt m_delay {0};
    QThread *m_helperThread;
    HangDetectorHelper *m_helper;
};
