/*
 * Keeps the reading positions in memory and in the local store, and exchanges them with the web
 * service. record() puts a position first, saves it and schedules the timer, which leads to
 * submitUpdates(); that sends one request for each position still marked ObjectCreated. sync()
 * submits too, then fetches the server's list, which getRecentlyReadResult() merges into
 * m_activities. m_requests maps each save request under way to its file, and the request carries
 * the exact state sent, so that its answer is not mistaken for that of a newer position. detach()
 * ends the exchange and lets go of the store.
 */
#include "data/sync/RecentlyReadServiceImpl.h"

#include "data/DocumentFileDatabaseOperations.h"
#include "data/Group.h"
#include "data/sync/FileIdConverter.h"
#include "localData/PdfViewStateMapper.h"
#include "remote/OApiRequestRecentlyRead.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/text/DateUtils.h"

namespace {

// Both are in milliseconds: 5 and 20 seconds. setAutoSyncDelay() replaces the first and leaves the
// second.
const int SubmitQuietDelayMs = 5000;
const int SubmitMaximumDelayMs = 20000;
// Caps what recentActivities() returns, not what m_activities holds.
const int MaxRecentActivities = 20;
// Name of the dynamic property in which a save request carries the position it was sent for.
// isBeingSent() and updateRecentlyReadResult() read it back.
const char sentStateProperty[] = "sentState";

// The status that makes submitUpdates() send a position. It is saved with the position, so unsent
// ones are still recognised after a restart.
QString statusCreated()
{
    return QStringLiteral("ObjectCreated");
}

QString statusUnchanged()
{
    return QStringLiteral("ObjectUnchanged");
}

} // namespace

// Loads the stored positions, among them any left unsent by an earlier run; these go out with the
// next submit. The timer starts disabled and is enabled by record() or setAutoSyncDelay(). Without
// a mapper the list starts empty and lives in memory only.
RecentlyReadServiceImpl::RecentlyReadServiceImpl(const QSharedPointer<FileIdConverter> &converter,
                                                 PdfViewStateMapper *mapper,
                                                 const DocumentFileDatabaseOperations *operations,
                                                 QObject *parent)
    : RecentlyReadService(parent)
    // A child, so tests can step its clock; it dies with the service either way.
    , m_submitTimer(new UpdateTimer(this))
    , m_fileIdConverter(converter)
    , m_viewStateMapper(mapper)
    , m_documentOperations(operations)
{
    m_submitTimer->setMinimumDelay(SubmitQuietDelayMs);
    m_submitTimer->setMaximumDelay(SubmitMaximumDelayMs);
    m_submitTimer->setEnabled(false);
    connect(m_submitTimer, &UpdateTimer::update, this, &RecentlyReadServiceImpl::submitUpdates);
    if (m_viewStateMapper)
        m_activities = m_viewStateMapper->fetchAllActivities();
}

RecentlyReadServiceImpl::~RecentlyReadServiceImpl() = default;

// Replaces the file's earlier position. The status is taken as handed in, so a position must come
// as ObjectCreated to be sent.
void RecentlyReadServiceImpl::record(const PdfViewState &state)
{
    for (int i = 0; i < m_activities.size();) {
        if (m_activities.at(i).fileId() != state.fileId()) {
            ++i;
            continue;
        }
        // The same place as before: nothing is saved, sent or signalled, and the older timestamp
        // stays.
        if (m_activities.at(i).equalSpatially(state))
            return;
        m_activities.remove(i);
    }
    m_activities.prepend(state);
    m_pendingUpdates.insert(state.fileId());
    // Kept at once, so a quit before the server has confirmed it loses
    // nothing; its status still marks it as to be sent.
    if (m_viewStateMapper)
        m_viewStateMapper->save(state);
    if (!m_detached) {
        m_submitTimer->setEnabled(true);
        m_submitTimer->scheduleUpdate();
    }
    emit updated();
}

// Walks the list newest first and skips positions that do not qualify. These do not count towards
// the limit, so older ones can move up. After detach() no document can be looked up and the result
// is empty.
QVector<PdfViewState> RecentlyReadServiceImpl::recentActivities() const
{
    QVector<PdfViewState> recent;
    for (const PdfViewState &state : m_activities) {
        if (recent.size() >= MaxRecentActivities)
            break;
        const Document::Pointer document = m_documentOperations
                ? m_documentOperations->documentFromId(state.fileId().documentId)
                : Document::Pointer();
        if (!document || document->isReadOnly())
            continue;
        const Group *group = document->group();
        if (!group || !group->remoteUuid().isEmpty())
            continue;
        recent.append(state);
    }
    return recent;
}

// Searches the whole list, beyond the limit of recentActivities(). record() and the merge keep one
// position per file, so the first match is the only one.
Option<PdfViewState> RecentlyReadServiceImpl::findByFileId(const DocumentFile::Id &id) const
{
    for (const PdfViewState &state : m_activities) {
        if (state.fileId() == id)
            return state;
    }
    return Option<PdfViewState>();
}

void RecentlyReadServiceImpl::setAutoSyncDelay(const Option<int> &delay)
{
    m_submitTimer->setEnabled(delay.hasValue());
    if (delay.hasValue())
        m_submitTimer->setMinimumDelay(delay.value());
}

// Counts files, not recordings: three positions recorded in one file count once. Positions loaded
// from the store are not included.
int RecentlyReadServiceImpl::pendingUpdates() const
{
    return m_pendingUpdates.size();
}

// To be called before the store goes away. Afterwards record() still works, but in memory only,
// and sync() returns without a request.
void RecentlyReadServiceImpl::detach()
{
    m_detached = true;
    m_submitTimer->setEnabled(false);
    // Answers still on their way would write to the store's tables.
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    // Disconnecting also cut the handler that removes a destroyed request from the map, so the map
    // is emptied here. The requests still delete themselves, as that connection has the request as
    // its receiver.
    m_requests.clear();
    m_fileIdConverter.reset();
    m_viewStateMapper = nullptr;
    m_documentOperations = nullptr;
}

// Gives nothing when the file has no server id, or when there is no converter; submitUpdates()
// then passes over the position and tries it again at the next submit.
Option<OApiRecentlyRead> RecentlyReadServiceImpl::fromActivity(FileIdConverter *converter,
                                                               const PdfViewState &state)
{
    const Option<Corvanta::Uuid> fileUuid
            = converter ? converter->localToServerId(state.fileId()) : Option<Corvanta::Uuid>();
    if (!fileUuid.hasValue())
        return Option<OApiRecentlyRead>();
    OApiRecentlyRead entry;
    // A position recorded here has no server id yet: the server gives one.
    if (!state.id().isNull())
        entry.setId(state.id().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    entry.setFileId(fileUuid.value().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    entry.setPage(state.position().pageNumber());
    entry.setVerticalPosition(state.position().point().y());
    // Converted to UTC first, so the date sent does not depend on the local time zone.
    entry.setDate(DateUtils::toISO8601(state.timestamp().toUTC()));
    return entry;
}

// Gives nothing when the file is not known here, so the entry is left out of the merge.
Option<PdfViewState> RecentlyReadServiceImpl::toActivity(FileIdConverter *converter,
                                                         const OApiRecentlyRead &entry)
{
    PdfViewState state;
    state.setId(Corvanta::Uuid::fromString(entry.id()));
    const Option<DocumentFile::Id> fileId = converter
            ? converter->serverToLocalId(Corvanta::Uuid::fromString(entry.fileId()))
            : Option<DocumentFile::Id>();
    if (!fileId.hasValue())
        return Option<PdfViewState>();
    state.setFileId(fileId.value());
    // The server may leave out the vertical position; the default of a new state then stands in.
    const double y = entry.verticalPositionHasValue() ? entry.verticalPosition()
                                                      : state.position().point().y();
    state.setPosition(PdfPoint(quint16(entry.page()), QPointF(state.position().point().x(), y)));
    state.setTimestamp(DateUtils::fromISO8601(entry.date()));
    // It comes from the server, so it must not be sent back by submitUpdates().
    state.setStatus(statusUnchanged());
    return state;
}

// Submits first and fetches second, without waiting for the answers in between. That is harmless
// to an unsent position: if the list arrives without it, the merge keeps the local one with its
// status.
void RecentlyReadServiceImpl::sync()
{
    m_submitTimer->setEnabled(false);
    if (m_detached)
        return;
    submitUpdates();

    auto *request = new OApiRequestRecentlyRead;
    connect(request, &OApiRequestRecentlyRead::getRecentlyReadResult, this,
            &RecentlyReadServiceImpl::getRecentlyReadResult);
    connect(request, &OApiRequestRecentlyRead::getRecentlyReadFailed, this,
            &RecentlyReadServiceImpl::getRecentlyReadFailed);
    // updated() hangs on the end of the request, so the result handler does not emit it itself.
    connect(request, &OApiRequestRecentlyRead::finished, this, &RecentlyReadService::updated);
    connect(request, &OApiRequestRecentlyRead::finished, request, &QObject::deleteLater);
    request->getRecentlyRead();
}

void RecentlyReadServiceImpl::submitUpdates()
{
    m_submitTimer->setEnabled(false);
    // A copy, because slots connected to the signal emitted in this loop may call record() and
    // change m_activities.
    const QVector<PdfViewState> activities = m_activities;
    for (const PdfViewState &state : activities) {
        if (state.status() != statusCreated() || isBeingSent(state))
            continue;
        const Option<OApiRecentlyRead> entry = fromActivity(m_fileIdConverter.data(), state);
        if (!entry.hasValue())
            continue;
        auto *request = new OApiRequestRecentlyRead;
        // Entered in the map, and given its state, before the request starts, so the answer finds
        // both.
        m_requests.insert(request, state.fileId());
        request->setProperty(sentStateProperty, QVariant::fromValue(state));
        connect(request, &OApiRequestRecentlyRead::saveRecentlyReadResult, this,
                &RecentlyReadServiceImpl::updateRecentlyReadResult);
        connect(request, &OApiRequestRecentlyRead::saveRecentlyReadFailed, this,
                &RecentlyReadServiceImpl::updateRecentlyReadFailed);
        connect(request, &OApiRequestRecentlyRead::finished, request, &QObject::deleteLater);
        // A request gone without an answer no longer holds its position back.
        connect(request, &QObject::destroyed, this,
                [this, request] { m_requests.remove(request); });
        request->saveRecentlyRead(entry.value());
        emit clientUpdateSubmitted(state.fileId());
    }
}

bool RecentlyReadServiceImpl::isBeingSent(const PdfViewState &state) const
{
    // The answer marks it sent or leaves it for the next submit; a second
    // copy meanwhile would only make the server keep it twice.
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        if (it.value() != state.fileId())
            continue;
        // Matching the file is not enough: a newer position in the same file must still go out
        // while the older one is under way. Timestamp and place must both agree, the same test as
        // in updateRecentlyReadResult().
        const PdfViewState sent = it.key()->property(sentStateProperty).value<PdfViewState>();
        if (sent.timestamp() == state.timestamp() && sent.equalSpatially(state))
            return true;
    }
    return false;
}

void RecentlyReadServiceImpl::getRecentlyReadResult(const OApiRecentlyReadList &result)
{
    // One position per file, the strictly later one of the server's winning.
    QVector<PdfViewState> server;
    // Where each file stands in the server vector, so that a later entry replaces the earlier one
    // in place. Entries dated 5 and 9 for one file leave the one dated 9.
    QHash<DocumentFile::Id, int> indexOfFile;
    for (const OApiRecentlyRead &entry : result) {
        const Option<PdfViewState> state = toActivity(m_fileIdConverter.data(), entry);
        if (!state.hasValue())
            continue;
        const int index = indexOfFile.value(state.value().fileId(), -1);
        if (index < 0) {
            indexOfFile.insert(state.value().fileId(), server.size());
            server.append(state.value());
        } else if (state.value().timestamp() > server.at(index).timestamp()) {
            server[index] = state.value();
        }
    }

    // A local position older than the server's gives way to it and takes its status, so it is no
    // longer sent. A newer or equally old local one stays as it is.
    const QVector<PdfViewState> merged = mergeActivities(m_activities, server);
    m_activities.clear();
    for (const PdfViewState &state : merged) {
        // Positions whose document is no longer in the library are dropped here, before the list
        // is saved.
        if (m_documentOperations && m_documentOperations->documentFromId(state.fileId().documentId))
            m_activities.append(state);
    }
    if (m_viewStateMapper)
        m_viewStateMapper->saveActivities(m_activities);
}

void RecentlyReadServiceImpl::getRecentlyReadFailed(const ApiError &error)
{
    emit updateError(error);
}

// The content of the answer is not used; the position is found through the file in m_requests and
// the state kept on the request. The signal at the end goes out once per answered request, not
// once for a whole submit.
void RecentlyReadServiceImpl::updateRecentlyReadResult(const OApiRecentlyRead &result)
{
    Q_UNUSED(result)
    auto *request = static_cast<OApiRequestRecentlyRead *>(sender());
    // Taken out of the map at once, so isBeingSent() no longer counts this request.
    const DocumentFile::Id fileId = m_requests.take(request);
    const PdfViewState sent = request->property(sentStateProperty).value<PdfViewState>();
    bool newerUnsent = false;
    for (PdfViewState &state : m_activities) {
        if (state.fileId() != fileId)
            continue;
        // A position recorded while this one was on its way has not reached
        // the server: it stays to be sent.
        if (state.timestamp() != sent.timestamp() || !state.equalSpatially(sent)) {
            // Example: page 3 was sent at time 10 and page 5 recorded at time 12 before the
            // answer. The list holds time 12, still ObjectCreated, so the file stays in
            // m_pendingUpdates and page 5 goes out with a later submit.
            newerUnsent = state.status() == statusCreated();
            break;
        }
        state.setStatus(statusUnchanged());
        if (m_viewStateMapper)
            m_viewStateMapper->save(state);
        break;
    }
    // Also reached when the file has left the list meanwhile: nothing remains to be sent for it.
    if (!newerUnsent)
        m_pendingUpdates.remove(fileId);
    emit clientUpdatesSent();
}

// The position keeps its ObjectCreated status and, with its request out of the map, the next
// submit sends it again. No new attempt is scheduled from here.
void RecentlyReadServiceImpl::updateRecentlyReadFailed(const ApiError &error)
{
    m_requests.remove(static_cast<OApiRequestRecentlyRead *>(sender()));
    emit clientUpdateError(error);
}

#include "moc_RecentlyReadServiceImpl.cpp"
