/*
 * Keeps two records in step: m_jobs holds each tracked job with its text, and m_priorityGroups
 * counts active and finished jobs per priority. addJobs() fills both, progressChanged recomputes
 * the bar from them, and finished moves a job from active to finished and drops it from m_jobs.
 * Bar and label are derived from the last group, the one with the highest priority, so a lower one
 * appears once those above it are used up. When no group is left, handleJobEnd() hides the widget
 * if auto-hide is on, sends a recent summary and announces the end.
 */
#include "ui/jobs/JobTracker.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QProgressBar>

#include "shared/system/Platform.h"
#include "ui/jobs/CancelButton.h"
#include "ui/widgets/LabelWithElide.h"

namespace {
// How long finished jobs' summaries add up into one message.
constexpr qint64 jobTrackerSummaryWindowMs = 30000;
} // namespace

JobTracker::JobTracker(QWidget *parent)
    : QWidget(parent)
{
    setClock(Clock());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progressBar->setFixedWidth(300);

    m_cancelButton = new CancelButton(this);
    m_cancelButton->setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/cancel.png")));
    m_cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cancelButton->setToolTip(tr("Cancel running tasks"));

    m_label = new LabelWithElide(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        QFont font = m_label->font();
        font.setPointSizeF(font.pointSizeF() - 2);
        m_label->setFont(font);
    }

    layout->addWidget(m_progressBar);
    layout->addWidget(m_cancelButton);
    layout->addWidget(m_label);

    connect(m_cancelButton, &CancelButton::clicked, this, &JobTracker::cancelJobs);
}

JobTracker::~JobTracker() = default;

void JobTracker::setClock(const Clock &clock)
{
    // An empty function selects the system's UTC time, which the constructor relies on, so m_clock
    // can be called without a check.
    m_clock = clock ? clock : Clock([] { return QDateTime::currentDateTimeUtc(); });
}

void JobTracker::setAutoHide(bool autoHide)
{
    m_autoHide = autoHide;
    // With jobs still tracked the widget stays visible; handleJobEnd() hides it after the last
    // one.
    if (autoHide && m_jobs.isEmpty())
        hide();
    else if (!autoHide && isHidden())
        show();
}

void JobTracker::setProgressBarHeight(int height)
{
    m_progressBar->setFixedHeight(height);
}

void JobTracker::setShowStatusLabel(bool show)
{
    m_label->setVisible(show);
}

void JobTracker::showSummaryMessage()
{
    emit displaySummary(m_summaryMessage, m_summaryTimeoutMs);
}

QString JobTracker::genericJobText()
{
    static const QString text = tr("Completed %1 of %2 tasks");
    return text;
}

void JobTracker::addJob(const WorkerJob::Pointer &job)
{
    addJobs({job}, genericJobText());
}

void JobTracker::addJobs(const QList<WorkerJob::Pointer> &jobs, const QString &text)
{
    if (m_cancelButton->isClicked()) {
        m_cancelButton->setClicked(false);
        m_cancelButton->update();
    }

    bool added = false;
    for (const WorkerJob::Pointer &job : jobs) {
        // A job already tracked is passed over, or it would be counted twice and its group would
        // never run empty.
        if (!job || m_jobs.contains(job))
            continue;
        connect(job.data(), &WorkerJob::progressChanged, this, &JobTracker::workerProgressChanged);
        // Queued, so the slot runs from the tracker's event loop and not inside the job's own
        // emit.
        connect(job.data(), &WorkerJob::finished, this, &JobTracker::workerJobFinished,
                Qt::QueuedConnection);

        // Jobs added as "Import" and then "Sync" at one priority have no text in common, so the
        // group falls back to the generic one and keeps it until it is erased.
        PriorityData &group = m_priorityGroups[job->priority()];
        ++group.active;
        if (group.text.isEmpty())
            group.text = text;
        else if (group.text != text)
            group.text = genericJobText();

        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.insert(job, text);
        added = true;
    }

    if (!added)
        return;
    emit jobAdded();
    // The text comes first, because updateProgressRange() ends in updateLabel(), which reads
    // m_currentText.
    updateCurrentText();
    updateProgressRange();
    if (m_autoHide && isHidden())
        show();
}

void JobTracker::cancelJobs()
{
    QList<WorkerJob::Pointer> jobs;
    {
        // Only the copying is locked: a job that reports progress from within cancel() could enter
        // updateProgressRange(), which takes the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        jobs = m_jobs.keys();
    }
    for (const WorkerJob::Pointer &job : qAsConst(jobs))
        job->cancel();
    if (jobs.isEmpty())
        return;
    emit canceled();
    updateLabel();
}

void JobTracker::workerJobFinished()
{
    auto *sender = qobject_cast<WorkerJob *>(QObject::sender());
    WorkerJob::Pointer job;
    {
        // Looked up by address: a pointer made from an untracked sender
        // could delete a job that nobody holds.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it) {
            if (it.key().data() == sender) {
                job = it.key();
                break;
            }
        }
        // A job that has already been removed ends here, so a repeated finished signal can't lower
        // the counts twice.
        if (!job) {
            if (sender || !m_jobs.contains(WorkerJob::Pointer()))
                return;
            m_jobs.remove(WorkerJob::Pointer());
        }
    }
    if (!job) {
        qWarning("workerJobFinished() with no WorkerJob");
        handleJobEnd();
        return;
    }

    auto group = m_priorityGroups.find(job->priority());
    if (group != m_priorityGroups.end()) {
        // The steps move into the group's total, so the bar does not fall back when the job leaves
        // m_jobs. Erasing the group below also forgets its finished counts, and the next job of
        // that priority starts from zero.
        group->finishedSteps += job->totalSteps();
        ++group->finished;
        if (--group->active <= 0)
            m_priorityGroups.erase(group);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Has to precede handleJobEnd(), which would otherwise count the steps twice, once for a
        // tracked job and once in finishedSteps.
        m_jobs.remove(job);
    }
    if (job->summary())
        addSummary(job);
    handleJobEnd();
}

void JobTracker::workerProgressChanged(int, int)
{
    updateProgressRange();
}

WorkerJob::Pointer JobTracker::jobOfPriority(int priority) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it) {
        if (it.key()->priority() == priority)
            return it.key();
    }
    return WorkerJob::Pointer();
}

void JobTracker::updateCurrentText()
{
    if (m_priorityGroups.isEmpty())
        return;
    const int priority = m_priorityGroups.lastKey();
    const PriorityData &group = m_priorityGroups.last();
    if (group.active >= 2) {
        m_currentText = group.text;
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it) {
        if (it.key()->priority() == priority) {
            m_currentText = it.value();
            return;
        }
    }
}

void JobTracker::updateProgressRange()
{
    if (m_priorityGroups.isEmpty())
        return;
    const int priority = m_priorityGroups.lastKey();
    const PriorityData &group = m_priorityGroups.last();
    const int totalJobs = group.finished + group.active;

    // A group with 10 finished steps, one job at 4 of 20 and one at 0 without steps gives a range
    // of 10 + 20 + 1 = 31 and a value of 14.
    int range = group.finishedSteps;
    int value = group.finishedSteps;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it) {
            const WorkerJob::Pointer &job = it.key();
            if (job->priority() != priority)
                continue;
            value += job->completedSteps();
            const int steps = job->totalSteps();
            // A lone job without steps gives a busy bar; among others it
            // counts as one step.
            range += (steps <= 0 && totalJobs > 1) ? 1 : steps;
        }
    }
    if (m_progressBar->maximum() != range)
        m_progressBar->setRange(0, range);
    m_progressBar->setValue(value);
    updateLabel();
}

void JobTracker::updateLabel()
{
    if (m_priorityGroups.isEmpty()) {
        m_label->setText(QString());
        return;
    }
    const PriorityData &group = m_priorityGroups.last();
    QString text;
    // A lone job's own progress message wins; an empty one falls through to the text with
    // counters.
    if (group.active == 1) {
        if (const WorkerJob::Pointer job = jobOfPriority(m_priorityGroups.lastKey()))
            text = job->progressMessage();
    }
    if (text.isEmpty()) {
        const int total = group.finished + group.active;
        text = m_currentText;
        // With 2 finished and 3 active jobs %1 becomes 3 and %2 becomes 5. replace() leaves a text
        // without markers as it is, where arg() would warn.
        text.replace(QLatin1String("%1"), QString::number(qMin(group.finished + 1, total)));
        text.replace(QLatin1String("%2"), QString::number(total));
    }
    if (m_cancelButton->isClicked())
        text = tr("Canceling... (%1)").arg(text);
    m_label->setText(text);
}

void JobTracker::addSummary(const WorkerJob::Pointer &job)
{
    const char *summary = job->summary();
    const QString key = QString::fromUtf8(summary);
    const QDateTime now = m_clock();
    const auto lastTime = m_summaryTimes.constFind(key);
    // The window runs from the last job with the same summary: finishes at 0, 20 and 45 s add up,
    // while one at 75 s comes 30 s after its predecessor and starts again from zero.
    if (lastTime != m_summaryTimes.cend() && lastTime->msecsTo(now) >= jobTrackerSummaryWindowMs)
        m_summaryCounts[key] = 0;
    m_summaryCounts[key] += job->summaryCount();
    m_summaryTimes[key] = now;
    buildSummaryMessage(summary, m_summaryCounts.value(key));
}

void JobTracker::buildSummaryMessage(const char *summary, int count)
{
    m_summaryMessage = tr(summary, nullptr, count);
    m_summaryTime = m_clock();
    // While the tracker is visible, the message waits for handleJobEnd().
    if (isHidden())
        emit displaySummary(m_summaryMessage, m_summaryTimeoutMs);
}

void JobTracker::handleJobEnd()
{
    if (!m_priorityGroups.isEmpty()) {
        updateCurrentText();
        updateProgressRange();
        return;
    }
    if (m_autoHide)
        hide();
    // A null time means no summary was ever built: the empty message clears
    // the status bar.
    if (m_summaryTime.isNull() || m_summaryTime.msecsTo(m_clock()) < jobTrackerSummaryWindowMs)
        emit displaySummary(m_summaryMessage, m_summaryTimeoutMs);
    emit allJobsFinished();
}

#include "moc_JobTracker.cpp"
