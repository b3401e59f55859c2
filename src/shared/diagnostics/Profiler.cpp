/*
 * Times operations and keeps the results per name under one lock. start() hands out a token with a
 * running clock, and end() turns it into a sample that addSample() puts in the operation's ring;
 * ScopedSample pairs the two calls. writeCsv() reads through the locking getters and reduces each
 * ring to one row.
 */
#include "Profiler.h"

#include <cmath>
#include <mutex>

#include "shared/text/CsvWriter.h"
#include "shared/utils/MathUtils.h"

namespace {

// 1234567 ns gives "1.23".
QString profilerMilliseconds(qint64 nanoseconds)
{
    return QString::number(static_cast<double>(nanoseconds) / 1000000.0, 'f', 2);
}

} // namespace

Profiler::ScopedSample::ScopedSample(Profiler *profiler, const QString &operation)
    : m_profiler(profiler)
    , m_token(profiler->start(operation))
{ }

Profiler::ScopedSample::~ScopedSample()
{
    // The profiler must outlive the sample.
    m_profiler->end(m_token);
}

Profiler::Profiler()
{
    m_clock.start();
}

Profiler *Profiler::global()
{
    static Profiler profiler;
    return &profiler;
}

Profiler::Token Profiler::start(const QString &operation) const
{
    Token token;
    token.operation = operation;
    // Each token has its own clock, so nested and overlapping operations don't disturb each other
    // and start() changes nothing that needs the lock.
    token.clock.start();
    token.start = m_clock.elapsed() * 1000000;
    return token;
}

void Profiler::end(const Token &token)
{
    // Read before taking the lock, which may have to wait.
    const qint64 elapsed = token.clock.nsecsElapsed();
    addSample(token.operation, Sample {token.start, elapsed});
}

void Profiler::addSample(const QString &operation, const Sample &sample)
{
    std::unique_lock<std::shared_mutex> locker(m_lock);
    SampleVector &entry = m_samples[operation];
    // The index starts at -1, so the first sample goes to 0. With a maximum of 1000, 999 is
    // followed by 0 and the oldest sample is overwritten. After the maximum is raised, a wrapped
    // ring first overwrites up to its old end and then appends.
    entry.index = (entry.index + 1) % m_maxSamplesPerOperation;
    if (entry.index < entry.samples.size())
        entry.samples[entry.index] = sample;
    else
        entry.samples.append(sample);
}

void Profiler::setMaxSamplesPerOperation(int maximum)
{
    std::unique_lock<std::shared_mutex> locker(m_lock);
    // A maximum of 0 would make addSample() divide by zero.
    m_maxSamplesPerOperation = qMax(1, maximum);
}

QVector<Profiler::Sample> Profiler::getSamples(const QString &operation) const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    // An unknown operation gives an empty vector; value() adds no entry, which a shared lock would
    // not allow.
    return m_samples.value(operation).samples;
}

QStringList Profiler::operations() const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    return m_samples.keys();
}

void Profiler::writeCsv(CsvWriter *writer) const
{
    writer->addFields({QStringLiteral("Operation"), QStringLiteral("Sample Count"),
                       QStringLiteral("50th Percentile"), QStringLiteral("95th Percentile"),
                       QStringLiteral("99th Percentile"), QStringLiteral("Standard Deviation")});
    QStringList names = operations();
    // The hash gives its keys in arbitrary order.
    names.sort();
    for (const QString &name : names) {
        // The lock is taken anew for each operation, so samples may arrive between rows, but the
        // figures of one row come from one copy.
        const QVector<Sample> samples = getSamples(name);
        if (samples.isEmpty())
            continue;
        QVector<qint64> elapsed;
        elapsed.reserve(samples.size());
        for (const Sample &sample : samples)
            elapsed.append(sample.elapsed);
        const auto deviation = static_cast<qint64>(std::sqrt(MathUtils::variance(elapsed)));

        writer->addRow();
        writer->addField(name);
        writer->addField(QString::number(elapsed.size()));
        writer->addField(profilerMilliseconds(MathUtils::nthPercentile(elapsed, 0.5)));
        writer->addField(profilerMilliseconds(MathUtils::nthPercentile(elapsed, 0.95)));
        writer->addField(profilerMilliseconds(MathUtils::nthPercentile(elapsed, 0.99)));
        writer->addField(profilerMilliseconds(deviation));
    }
}

QByteArray Profiler::csvStats() const
{
    CsvWriter writer;
    writeCsv(&writer);
    return writer.output().toUtf8();
}
