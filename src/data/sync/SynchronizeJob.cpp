/*
 * Holds the progress of a sync run and puts it into words for the user. setCurrentActions() picks
 * the text and templates of the running step from a table and clears the step's counters; the
 * setters after it update counts and bytes and signal a change. progressMessage() builds the
 * sentence anew on each call from that state, so listeners ask for it after the signal. The job
 * does no syncing itself: SyncQueue feeds it and ends it with syncFinished().
 */
#include "data/sync/SynchronizeJob.h"

#include <QCoreApplication>
#include <QMetaEnum>

#include "shared/application/CorvantaLocale.h"

namespace {

// What follows the step's text: nothing, the count with total and percentage, or the percentage
// alone.
enum class ProgressTemplate { None, Count, Percent };

// The texts are stored untranslated and looked up when a step begins. Rows are found by position,
// so the table must keep the order of the Action enum.
struct ActionText
{
    // May contain %1, which is replaced by the suffix text.
    const char *text;
    ProgressTemplate progressTemplate;
    // Null for steps that show no file size.
    const char *sizeText;
    // Chooses the byte counter for the size text: sent bytes if true, fetched bytes if false.
    bool countsSentData;
};

// Indexed by the step number.
const ActionText actionTexts[] = {
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving groups"), ProgressTemplate::None, nullptr,
         false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving documents %1"), ProgressTemplate::Count,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving removed documents %1"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving trash documents %1"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending new documents %1"), ProgressTemplate::Count,
         nullptr, true},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending document changes %1"),
         ProgressTemplate::Count, nullptr, true},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending removed documents %1"),
         ProgressTemplate::Count, nullptr, true},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending documents to trash %1"),
         ProgressTemplate::Count, nullptr, true},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Restoring documents from trash %1"),
         ProgressTemplate::Count, nullptr, true},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Synchronizing new files %1"), ProgressTemplate::Count,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Synchronizing deleted files %1"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Preparing files"), ProgressTemplate::None, nullptr,
         false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Downloading files"), ProgressTemplate::Count,
         QT_TRANSLATE_NOOP("SynchronizeJob", "$size of current file fetched"), false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Uploading files"), ProgressTemplate::Count,
         QT_TRANSLATE_NOOP("SynchronizeJob", "$size of current file sent"), true},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending removed files"), ProgressTemplate::None,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving annotations"), ProgressTemplate::Count,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending removed annotations"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending new annotations"), ProgressTemplate::Count,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending annotation changes"), ProgressTemplate::Count,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Synchronizing deleted annotations"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving folders %1"), ProgressTemplate::None,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Sending folder changes %1"), ProgressTemplate::None,
         nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Synchronizing"), ProgressTemplate::Percent, nullptr,
         false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Removing documents from folders %1"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Adding documents into folders %1"),
         ProgressTemplate::Count, nullptr, false},
        {QT_TRANSLATE_NOOP("SynchronizeJob", "Retrieving documents from folders %1"),
         ProgressTemplate::Count, nullptr, false},
};

// The markers are replaced by name, so a translation may put them in another order.
const char countTemplate[]
        = QT_TRANSLATE_NOOP("SynchronizeJob", "($count of $total - $percent done)");
const char percentTemplate[] = QT_TRANSLATE_NOOP("SynchronizeJob", "($percent done)");
const char synchronizingText[] = QT_TRANSLATE_NOOP("SynchronizeJob", "Synchronizing");

// Above this many bytes of the current file the size text is shown.
const qint64 sizeThreshold = 1048576;

QString translated(const char *text)
{
    // The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup falls back to
    // the source text.
    return QCoreApplication::translate("SynchronizeJob", text);
}

} // namespace

SynchronizeJob::Pointer SynchronizeJob::create()
{
    return Pointer(new SynchronizeJob);
}

// A value that is not in the enum has no key and gives an empty string.
QString SynchronizeJob::actionName(Action action)
{
    const QMetaEnum actions = QMetaEnum::fromType<SynchronizeJob::Action>();
    return QString::fromLatin1(actions.valueToKey(int(action)));
}

// Call this before reporting counts for a step, as it sets them back to zero. The suffix text is
// not cleared and carries over to later steps.
void SynchronizeJob::setCurrentActions(const QSet<SynchronizeJob::Action> &actions)
{
    m_progressTemplate.clear();
    m_sizeText.clear();
    m_currentActionCompleted = 0;
    m_currentActionTotal = 0;
    m_countsSentData = false;
    m_dataSent = 0;
    m_dataFetched = 0;
    m_sizeThreshold = sizeThreshold;

    // A single action gets its own text; none or several give -1 and so the general text.
    const int number = actions.size() == 1 ? int(*actions.cbegin()) : -1;
    const int known = int(sizeof(actionTexts) / sizeof(actionTexts[0]));
    // The range check covers an action without a row in the table. RemoveFolders is sent to the
    // general text whatever its row says.
    if (number >= 0 && number < known && number != RemoveFolders) {
        const ActionText &entry = actionTexts[number];
        m_text = translated(entry.text);
        // arg() is called only when there is a place for the suffix, since Qt warns about a string
        // without one.
        if (m_text.contains(QLatin1String("%1")))
            m_text = m_text.arg(m_suffixText);
        if (entry.progressTemplate == ProgressTemplate::Count)
            m_progressTemplate = translated(countTemplate);
        else if (entry.progressTemplate == ProgressTemplate::Percent)
            m_progressTemplate = translated(percentTemplate);
        if (entry.sizeText)
            m_sizeText = translated(entry.sizeText);
        m_countsSentData = entry.countsSentData;
    } else {
        m_text = translated(synchronizingText);
        m_progressTemplate = translated(percentTemplate);
    }
    emitProgressChanged();
}

// Joins the step text, the counts and the file size, leaving out parts that have nothing to show.
// For "Sending new annotations" with 3 of 8 done the result is "Sending new annotations (3 of 8 -
// 37% done)".
QString SynchronizeJob::progressMessage() const
{
    QString message = m_text;
    // Until a count or total is reported both are 0 and the brackets are left out.
    if (!m_progressTemplate.isEmpty()
        && (m_currentActionCompleted != 0 || m_currentActionTotal != 0)) {
        QString counts = QLatin1Char(' ') + m_progressTemplate;
        if (counts.contains(QLatin1String("$percent"))) {
            // Multiplying by 100.0 moves the sum to floating point, so large counts do not
            // overflow; the cast then cuts 37.5 to 37. A total below 1 gives 0 instead of a
            // division by zero.
            const int percent = m_currentActionTotal >= 1
                    ? int(m_currentActionCompleted * 100.0 / m_currentActionTotal)
                    : 0;
            counts.replace(QLatin1String("$percent"), QString::number(percent) + QLatin1Char('%'));
        }
        counts.replace(QLatin1String("$count"), QString::number(m_currentActionCompleted));
        counts.replace(QLatin1String("$total"), QString::number(m_currentActionTotal));
        message += counts;
    }
    const qint64 bytes = m_countsSentData ? m_dataSent : m_dataFetched;
    // The size must exceed the threshold: 1048576 bytes show nothing, 1048577 do.
    if (bytes > m_sizeThreshold && m_sizeText.contains(QLatin1String("$size"))) {
        QString size = m_sizeText;
        size.replace(QLatin1String("$size"), CorvantaLocale::formatByteSize(quint64(bytes), 1));
        message += QLatin1Char(' ') + size;
    }
    return message;
}

void SynchronizeJob::setCurrentActionProgress(int completed, int total)
{
    m_currentActionCompleted = completed;
    m_currentActionTotal = total;
    emitProgressChanged();
}

// Adds to the count and leaves the total alone: 5 done plus 2 gives 7. The sum is not capped at
// the total.
void SynchronizeJob::incrementCurrentActionProgress(int count)
{
    m_currentActionCompleted += count;
    emitProgressChanged();
}

void SynchronizeJob::setDataFetched(qint64 fetched, qint64 total)
{
    Q_UNUSED(total)
    m_dataFetched = fetched;
    // The bytes are stored in any case, but listeners are told only when the step has a size text,
    // as the message would not change otherwise.
    if (!m_sizeText.isEmpty())
        emitProgressChanged();
}

void SynchronizeJob::setDataSent(qint64 sent, qint64 total)
{
    Q_UNUSED(total)
    m_dataSent = sent;
    if (!m_sizeText.isEmpty())
        emitProgressChanged();
}

// Sends no signal and leaves the current text as it is; the suffix is used at the next
// setCurrentActions(), so it must be set before that.
void SynchronizeJob::setSuffixTextProgress(const QString &suffix)
{
    m_suffixText = suffix;
}

// SyncQueue calls this for successful and aborted runs alike, so finished() says nothing about the
// result.
void SynchronizeJob::syncFinished()
{
    emit finished();
}

// Empty because the steps are run by SyncQueue, not by the job.
void SynchronizeJob::run() { }

void SynchronizeJob::emitProgressChanged()
{
    // The signal carries the step counts of the run, not the counts within the current step; those
    // are found in progressMessage().
    emit progressChanged(completedSteps(), totalSteps());
}

#include "moc_SynchronizeJob.cpp"
