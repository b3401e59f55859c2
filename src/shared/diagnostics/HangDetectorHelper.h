#pragma once

#include <QAtomicInt>
#include <QMetaMethod>
#include <QObject>

class HangDetector;

// Lives on the hang detector's helper thread and sends its pings.
class HangDetectorHelper : public QObject
{
    Q_OBJECT

public:
    explicit HangDetectorHelper(HangDetector *detector);

    // Called by the detector when its thread answered a ping.
    void acknowledgePing() { m_answerCounter.fetchAndAddOrdered(1); }

public slots:
    void ping();

private:
    HangDetector *m_detector;
    QMetaMethod m_answerMethod;
    // The counter's value while a ping is unanswered.
    const int m_sentinel = -1;
    QAtomicInt m_answerCounter {0};
};
