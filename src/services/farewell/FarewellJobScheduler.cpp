/*
 * Runs one export as a set of jobs, one after the other on the calling thread. The public class
 * queues the first three jobs and hands over to Internal, which runs a ready job to its end and
 * then looks for waiting jobs that have become ready. Jobs reach back through the callbacks to add
 * further jobs, tell changes of state and wait in a nested event loop. Network access and
 * credentials are set up when the run starts and dropped before its outcome is reported. The first
 * job that does not succeed ends the run.
 */
#include "services/farewell/FarewellJobScheduler.h"

#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <utility>
#include <stdexcept>

#include "localData/EventUtils.h"
#include "network/NetworkAccess.h"
#include "network/NetworkFileLogger.h"
#include "remote/ZoteroApiUserRequest.h"
#include "services/farewell/AbstractFarewellJob.h"
#include "services/farewell/FarewellGuiThreadCall.h"
#include "services/farewell/FarewellSanityCheckJob.h"
#include "services/farewell/FarewellThread.h"
#include "services/farewell/FarewellWorkCompactorJob.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/FarewellWorkFinderJob.h"
#include "importExport/ZoteroAuthenticator.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

namespace {

const char FarewellSuccessText[] = "Zotero export completed successfully.";

} // namespace

FarewellJobScheduler::FarewellJobScheduler(FarewellNotifierInternal *notifier)
    : m_internal(new Internal(notifier))
{ }

FarewellJobScheduler::~FarewellJobScheduler() = default;

void FarewellJobScheduler::emplaceJob(std::shared_ptr<AbstractFarewellJob> job)
{
    m_internal->emplace(std::move(job));
}

FarewellJobScheduler::Internal::Internal(FarewellNotifierInternal *notifier)
    : m_notifier(notifier)
{ }

FarewellJobScheduler::Internal::~Internal()
{
    delete m_nestedLoop;
    manageNetwork(false);
}

void FarewellJobScheduler::Internal::push(std::shared_ptr<AbstractFarewellJob> job)
{
    prepareJob(job);
}

void FarewellJobScheduler::Internal::emplace(std::shared_ptr<AbstractFarewellJob> &&job)
{
    prepareJob(job);
}

// The job's state picks its queue. Any other state throws before a list is touched, so a refused
// job leaves nothing behind. Jobs added by a running job come through here too.
void FarewellJobScheduler::Internal::prepareJob(std::shared_ptr<AbstractFarewellJob> &job)
{
    switch (job->state()) {
    case FarewellJobState::Ready:
        m_ready.push_back(job);
        m_readySorted = false;
        break;
    case FarewellJobState::Waiting:
        m_waiting.push_back(job);
        break;
    default:
        throw std::logic_error("Only a ready or waiting job can be handed to the export");
    }
    job->setScheduler(this);
    m_allJobs.push_back(job);
}

void FarewellJobScheduler::Internal::removeJob(
        std::deque<std::shared_ptr<AbstractFarewellJob>> &queue,
        const std::shared_ptr<AbstractFarewellJob> &job)
{
    queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
}

// Called after the job has changed: the new state is read from the job, only the old one is
// passed. Turning from Ready to Waiting or back also moves the job between the queues; a step not
// listed here throws.
void FarewellJobScheduler::Internal::changedState(std::shared_ptr<AbstractFarewellJob> job,
                                                  FarewellJobState oldState)
{
    const FarewellJobState newState = job->state();
    // A failure is accepted from whatever state came before and touches no queue: runOne has
    // already taken the job out.
    if (newState == FarewellJobState::Failed)
        return;
    if (oldState == FarewellJobState::Ready && newState == FarewellJobState::Waiting) {
        removeJob(m_ready, job);
        m_waiting.push_back(job);
        return;
    }
    if (oldState == FarewellJobState::Waiting && newState == FarewellJobState::Ready) {
        removeJob(m_waiting, job);
        m_ready.push_back(job);
        m_readySorted = false;
        return;
    }
    if ((oldState == FarewellJobState::Ready || oldState == FarewellJobState::Waiting)
        && newState == FarewellJobState::Running)
        return;
    if (oldState == FarewellJobState::Running && newState == FarewellJobState::Done)
        return;
    throw std::logic_error("Illegal change of state of an export job");
}

void FarewellJobScheduler::Internal::maybeSortReadyJobs()
{
    if (m_readySorted)
        return;
    // Ascending, so priorities 5, 1, 3 run as 1, 3, 5. std::sort is not stable: jobs of equal
    // priority have no promised order.
    std::sort(m_ready.begin(), m_ready.end(),
              [](const std::shared_ptr<AbstractFarewellJob> &a,
                 const std::shared_ptr<AbstractFarewellJob> &b) {
                  return a->priority() < b->priority();
              });
    m_readySorted = true;
}

void FarewellJobScheduler::Internal::reportStop() const
{
    setError(FarewellThread::currentWasCancelled()
                     ? QStringLiteral("The Zotero export was cancelled. Your Zotero library may "
                                      "hold part of the export.")
                     : QStringLiteral("The Zotero export was stopped because the program is "
                                      "quitting. Your Zotero library may hold part of the "
                                      "export."));
}

bool FarewellJobScheduler::Internal::stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

bool FarewellJobScheduler::Internal::runOne()
{
    // Looked at before the stop request: a cancel that comes when no job is ready any more gives
    // no stop message here.
    if (m_ready.empty())
        return false;
    if (stopRequested()) {
        if (!m_stopReported) {
            m_stopReported = true;
            reportStop();
        }
        return false;
    }
    maybeSortReadyJobs();
    m_current = m_ready.front();
    // Popped before it runs, because the job may queue others and so change m_ready.
    m_ready.pop_front();
    m_errorsOfCurrentJob = 0;

    bool succeeded = false;
    QString reason;
    try {
        succeeded = m_current->execute();
    } catch (const std::exception &exception) {
        reason = QString::fromLocal8Bit(exception.what());
        // The change of state may throw in its turn; swallowing that keeps the first reason for
        // the report.
        try {
            m_current->transitionTo(FarewellJobState::Failed);
        } catch (...) {
        }
    } catch (...) {
        try {
            m_current->transitionTo(FarewellJobState::Failed);
        } catch (...) {
        }
    }
    const std::shared_ptr<AbstractFarewellJob> job = std::move(m_current);
    m_current.reset();
    if (!succeeded) {
        reportFailure(*job, reason);
        return false;
    }
    m_finished.push_back(job);
    // Must follow each success: jobs waiting for this one can turn ready here. Without it the next
    // runOne could find an empty queue and end the export early.
    checkAllForReady();
    return true;
}

void FarewellJobScheduler::Internal::reportFailure(const AbstractFarewellJob &job,
                                                   const QString &reason)
{
    // During a stop the failure is put down to the stop. m_stopReported is never cleared, so one
    // scheduler gives that message once at most.
    if (stopRequested()) {
        if (!m_stopReported) {
            m_stopReported = true;
            reportStop();
        }
        return;
    }
    // A job that stops the export must never leave the user without a word.
    if (m_errorsOfCurrentJob > 0)
        return;
    QString text = QStringLiteral("The Zotero export stopped: %1 failed.")
                           .arg(QString::fromStdString(job.name()));
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    setError(text);
}

void FarewellJobScheduler::Internal::reportProgress() const
{
    if (!m_notifier)
        return;
    // Jobs add jobs as they learn what the library holds: the range grows
    // with them.
    emit m_notifier->progressRange(0, int(m_allJobs.size()));
    // After one of three jobs the bar stands at 1 of 3; if that job added two more, at 1 of 5.
    emit m_notifier->progressValue(int(m_finished.size()));
}

void FarewellJobScheduler::Internal::checkAllForReady()
{
    // Copied: a job that becomes ready changes the queues, not this list.
    const std::vector<std::shared_ptr<AbstractFarewellJob>> jobs = m_allJobs;
    for (const auto &job : jobs) {
        if (job->state() == FarewellJobState::Waiting)
            job->checkIfReady();
    }
}

std::size_t FarewellJobScheduler::Internal::numPendingJobs() const
{
    return m_ready.size() + m_waiting.size();
}

bool FarewellJobScheduler::Internal::exportAllSucceeded() const
{
    return std::all_of(m_allJobs.begin(), m_allJobs.end(),
                       [](const std::shared_ptr<AbstractFarewellJob> &job) {
                           return job->state() == FarewellJobState::Done;
                       });
}

// Holds up the running job while the thread's events, such as network replies, go on; endYield,
// called from such an event, lets it continue.
void FarewellJobScheduler::Internal::yield()
{
    delete m_nestedLoop;
    m_nestedLoop = new QEventLoop;
    // A quit of the program ends every loop of the thread; a loop begun
    // after it would never be ended.
    if (!stopRequested())
        m_nestedLoop->exec(QEventLoop::AllEvents);
    delete m_nestedLoop;
    m_nestedLoop = nullptr;
}

void FarewellJobScheduler::Internal::endYield()
{
    // Without a loop the call is not remembered: a later yield would still wait for another
    // endYield.
    if (m_nestedLoop)
        m_nestedLoop->quit();
}

void FarewellJobScheduler::Internal::setError(const QString &text) const
{
    // Counted even without a notifier, so that reportFailure does not add its general message to
    // one the job gave itself.
    ++m_errorsOfCurrentJob;
    if (m_notifier)
        emit m_notifier->error(text);
}

NetworkAccess *FarewellJobScheduler::Internal::network() const
{
    return m_network;
}

FarewellNotifierInternal *FarewellJobScheduler::Internal::notifier() const
{
    return m_notifier;
}

bool FarewellJobScheduler::Internal::runAllAndReport()
{
    manageNetwork(true);
    reportProgress();
    while (runOne())
        reportProgress();
    manageNetwork(false);

    if (exportAllSucceeded()) {
        LOG << FarewellSuccessText;
        if (m_notifier)
            emit m_notifier->success(QString::fromLatin1(FarewellSuccessText));
        if (EventLog *log = AbstractFarewellJob::currentEventLog())
            EventUtils::recordZoteroExportSucceeded(log);
    } else {
        LOG << "Zotero export completed with errors.";
    }
    // A failed job is no longer in a queue, so this can be true even when the last job failed.
    // Success is told by the signal, not by this value.
    return numPendingJobs() == 0;
}

void FarewellJobScheduler::Internal::manageNetwork(bool on)
{
    // Switching on and off both clear first, so a second call with true replaces the old access
    // and its credentials.
    delete m_network;
    m_network = nullptr;
    m_userId.clear();
    m_apiKey.clear();
    if (!on)
        return;
    m_network = new NetworkAccess(nullptr, NetworkAccess::DefaultBackend);
    // The open library and its settings belong to the GUI thread, which may
    // change or close them while the export runs: the credentials are read
    // there, once for the whole export.
    using FarewellCredentials = std::pair<QString, QByteArray>;
    const auto credentials = FarewellGuiThreadCall::make<FarewellCredentials>([] {
        return std::make_shared<FarewellCredentials>(ZoteroAuthenticator::storedUserId(),
                                                     ZoteroAuthenticator::storedApiKey());
    });
    if (credentials) {
        m_userId = credentials->first;
        m_apiKey = credentials->second;
    }
    // A trace of the export's requests only when the user asked for verbose
    // logs: it goes to the private network log of the log folder, with
    // credentials hidden.
    if (Settings::global()->value(Settings::General_VerboseLogging).toBool()) {
        auto *logger = new NetworkFileLogger(m_network, NetworkFileLogger::defaultLogPath());
        logger->setParent(m_network);
    }
}

void FarewellJobScheduler::Internal::setupApiRequest(ZoteroApiRequest *request) const
{
    if (!m_network)
        return;
    // Cut at the first zero byte, or at the array's end if there is none: 5 bytes holding abc and
    // two zeros give a key of 3 characters.
    request->setApiKey(QString::fromUtf8(m_apiKey.constData(),
                                         int(qstrnlen(m_apiKey.constData(), uint(m_apiKey.size())))));
    // The cast is unchecked: it relies on isUserRequest being true only for a
    // ZoteroApiUserRequest.
    if (request->isUserRequest())
        static_cast<ZoteroApiUserRequest *>(request)->setUserId(m_userId);
}

// The job lists are not cleared between calls: a second call would add three jobs to those of the
// first and count them all in the progress and the outcome.
bool FarewellJobScheduler::execute()
{
    makeFirstJobs();
    return m_internal->runAllAndReport();
}

void FarewellJobScheduler::makeFirstJobs()
{
    std::shared_ptr<WorkPlan> plan = std::make_shared<WorkPlan>();
    const auto sanityCheck = makeJob<FarewellSanityCheckJob>(plan);
    const auto compactor = makeJob<FarewellWorkCompactorJob>(plan);
    const auto finder = makeJob<FarewellWorkFinderJob>(plan);
    // The waits, not the order of making, decide who runs first: the check, then the finder, then
    // the compactor.
    finder->waitForOne(sanityCheck);
    compactor->waitForOne(finder);
    // The jobs hold the plan from here on.
    plan.reset();
}
