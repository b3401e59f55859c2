/*
 * Holds the current step and its item counts in atomics, so that progressMessage() can read them
 * on one thread while the sync sets them on another. Each change is stored first and signalled
 * afterwards, so observers that read the job again find the new state. The list of steps is fixed
 * at creation.
 */
#include "data/ZoteroApiSyncJob.h"

ZoteroApiSyncJob::ZoteroApiSyncJob(const QList<Action> &steps)
    : m_steps(steps)
{ }

ZoteroApiSyncJob::Pointer ZoteroApiSyncJob::create(const QList<Action> &steps)
{
    Pointer job(new ZoteroApiSyncJob(steps));
    job->setPriority(-1);
    return job;
}

void ZoteroApiSyncJob::syncStarts()
{
    // The cancelled state stays: a later pass of a cancelled sync is the
    // sync's own concern.
    m_currentAction.store(Idle);
    m_completed.store(0);
    m_total.store(0);
}

void ZoteroApiSyncJob::setCurrentAction(Action action)
{
    m_currentAction.store(action);
    // The position in the list is the progress: the second of three steps reports 1 of 3. An
    // action that is not in the list has the index -1.
    setProgress(m_steps.indexOf(action), m_steps.size());
    // Observers read the step and its text again.
    emit progressChanged(completedSteps(), totalSteps());
}

void ZoteroApiSyncJob::setCurrentActionProgress(int completed, int total)
{
    m_completed.store(completed);
    m_total.store(total);
    emit progressChanged(completedSteps(), totalSteps());
}

void ZoteroApiSyncJob::incrementCurrentActionProgress(int amount)
{
    m_completed.fetch_add(amount);
    emit progressChanged(completedSteps(), totalSteps());
}

void ZoteroApiSyncJob::syncFinished()
{
    // Set before the signal, so that a directly connected receiver already sees the job idle.
    m_currentAction.store(Idle);
    emit finished();
}

QString ZoteroApiSyncJob::progressMessage() const
{
    // Each count is loaded once, so that the percentage fits the numbers in the text.
    const int completed = m_completed.load();
    const int total = m_total.load();
    // Cut off, not rounded: 2 of 3 gives 66. A total of 0 gives 0 instead of a division by zero.
    const int percent = total > 0 ? int(double(completed) * 100.0 / double(total)) : 0;
    switch (m_currentAction.load()) {
    case Idle:
        return tr("Zotero Sync");
    case GetCollections:
        return tr("Downloading Zotero collections");
    case GetItems:
        return tr("Downloading Zotero items (%1 of %2 items - %3% done)")
                .arg(completed)
                .arg(total)
                .arg(percent);
    case CopyFiles:
        return tr("Copying Zotero files into Corvanta folder");
    case GetFiles:
        return tr("Downloading Zotero files (%1 of %2 - %3% done)")
                .arg(completed)
                .arg(total)
                .arg(percent);
    }
    return QString();
}

void ZoteroApiSyncJob::run()
{
    // The sync drives the job; there is nothing to run.
}

#include "moc_ZoteroApiSyncJob.cpp"
