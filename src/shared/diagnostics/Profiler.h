#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <shared_mutex>

class CsvWriter;

// Collects timings of named operations, keeping the newest samples of each
// as a ring, and reports count, percentiles and deviation as CSV.
class Profiler
{
public:
    struct Sample
    {
        // Nanoseconds since the profiler was created, in whole milliseconds.
        qint64 start = 0;
        qint64 elapsed = 0;
    };

    struct SampleVector
    {
        QVector<Sample> samples;
        // The newest sample.
        int index = -1;
    };

    struct Token
    {
        QString operation;
        QElapsedTimer clock;
        qint64 start = 0;
    };

    // Times a block from construction to the end of its scope.
    class ScopedSample
    {
    public:
        ScopedSample(Profiler *profiler, const QString &operation);
        ~ScopedSample();
        ScopedSample(const ScopedSample &) = delete;
        ScopedSample &operator=(const ScopedSample &) = delete;

    private:
        Profiler *m_profiler;
        Token m_token;
    };

    Profiler();
    Profiler(const Profiler &) = delete;
    Profiler &operator=(const Profiler &) = delete;

    static Profiler *global();

    Token start(const QString &operation) const;
    void end(const Token &token);

    // At least 1; samples already stored are kept.
    void setMaxSamplesPerOperation(int maximum);

    // In storage order, not by time once the ring has wrapped.
    QVector<Sample> getSamples(const QString &operation) const;
    QStringList operations() const;

    void writeCsv(CsvWriter *writer) const;
    QByteArray csvStats() const;

private:
    friend class ProfilerTest;

    void addSample(const QString &operation, const Sample &sample);

    // A lock the thread sanitizer sees: samples come from every thread.
    mutable std::shared_mutex m_lock;
    QHash<QString, SampleVector> m_samples;
    int m_maxSamplesPerOperation = 1000;
    QElapsedTimer m_clock;
};
