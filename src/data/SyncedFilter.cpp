/*
 * Holds a filter's sync settings and the details the service supplies, and announces their
 * changes. Most setters go through assignSyncData(), which emits syncDataChanged() on a real
 * change; a queued connection passes that on as dataChanged(). The effective variants climb the
 * parent chain to find what applies to a node, and static helpers turn policies and settings into
 * text and back.
 */
#include "data/SyncedFilter.h"

#include "data/DataStore.h"
#include "libCorvanta/JsonUtils.h"

// Static objects are built before the application object exists, so the icons start null and are
// loaded when first asked for.
QIcon SyncedFilter::m_subscribedIcon;
QIcon SyncedFilter::m_publicIcon;
QIcon SyncedFilter::m_privateIcon;

namespace {

QIcon syncedFilterIcon(QIcon &icon, const char *resource)
{
    if (icon.isNull())
        icon = QIcon(QString::fromLatin1(resource));
    return icon;
}

} // namespace

SyncedFilter::SyncedFilter(const QString &name, QObject *parent, DataStore *store,
                           bool isFromZoteroApi)
    : Filter(name, parent)
    , m_dataStore(store)
    , m_isFromZoteroApi(isFromZoteroApi)
{
    // Queued, so dataChanged() comes from the event loop after the setter has returned; a caller
    // that sets several values in a row is done before listeners react.
    connect(this, &SyncedFilter::syncDataChanged, this, &Filter::dataChanged, Qt::QueuedConnection);
}

// NoOpFilter is recognised by its class name as text, so renaming that class would break this
// without a compile error. A parent that is no synced filter also gives null.
SyncedFilter *SyncedFilter::syncedFilter(Filter *filter)
{
    if (!filter)
        return nullptr;
    if (auto *synced = qobject_cast<SyncedFilter *>(filter))
        return synced;
    // NoOpFilter stands for its parent (All Documents of the library).
    if (filter->inherits("NoOpFilter") && filter->parentFilter())
        return qobject_cast<SyncedFilter *>(filter->parentFilter());
    return nullptr;
}

// SyncPolicyNotSet counts as able to sync.
bool SyncedFilter::canSync(SyncPolicy policy)
{
    return policy != SyncNoFiles;
}

bool SyncedFilter::canAddChildFolder() const
{
    return false;
}

// While this is false, syncDownloadFiles() follows the policy; an override returning true makes it
// use the separate download flag.
bool SyncedFilter::separateUploadDownloadPolicy() const
{
    return false;
}

template<typename T>
void SyncedFilter::assignSyncData(T &member, const T &value)
{
    // Storing an equal value again emits nothing, so repeated updates with unchanged data cause no
    // refresh.
    if (member == value)
        return;
    member = value;
    emit syncDataChanged();
}

void SyncedFilter::setAccessType(AccessType accessType)
{
    assignSyncData(m_accessType, accessType);
}

SyncedFilter::AccessType SyncedFilter::accessType() const
{
    return m_accessType;
}

void SyncedFilter::setSyncPolicy(SyncPolicy policy)
{
    assignSyncData(m_syncPolicy, policy);
}

SyncedFilter::SyncPolicy SyncedFilter::syncPolicy() const
{
    return m_syncPolicy;
}

void SyncedFilter::setSyncDownloadFiles(bool download)
{
    assignSyncData(m_syncDownloadFiles, download);
}

bool SyncedFilter::syncDownloadFiles() const
{
    if (separateUploadDownloadPolicy())
        return m_syncDownloadFiles;
    // Only SyncAllFiles counts as downloading here; selected collections and an unset policy give
    // false.
    return m_syncPolicy == SyncAllFiles;
}

void SyncedFilter::setPublicUrl(const QUrl &url)
{
    assignSyncData(m_publicUrl, url);
}

QUrl SyncedFilter::publicUrl() const
{
    return m_publicUrl;
}

void SyncedFilter::setDescription(const QString &description)
{
    assignSyncData(m_description, description);
}

QString SyncedFilter::description() const
{
    return m_description;
}

void SyncedFilter::setCreatorProfileUrl(const QUrl &url)
{
    assignSyncData(m_creatorProfileUrl, url);
}

QUrl SyncedFilter::creatorProfileUrl() const
{
    return m_creatorProfileUrl;
}

void SyncedFilter::setCreatorName(const QString &name)
{
    assignSyncData(m_creatorName, name);
}

void SyncedFilter::setCreatorName(const QStringList &parts)
{
    // Empty parts are not skipped: "A", "" and "B" are joined with two spaces between the letters.
    setCreatorName(parts.join(QLatin1Char(' ')));
}

QString SyncedFilter::creatorName() const
{
    return m_creatorName;
}

// Assigns the members directly, as the setters would emit once per changed value; the signal comes
// even if nothing differs. Policy, download flag and store keep this filter's own values. other
// must not be null.
void SyncedFilter::cloneSynchronizedData(SyncedFilter *other)
{
    m_accessType = other->m_accessType;
    m_publicUrl = other->m_publicUrl;
    m_description = other->m_description;
    m_creatorProfileUrl = other->m_creatorProfileUrl;
    m_creatorName = other->m_creatorName;
    emit syncDataChanged();
}

QIcon SyncedFilter::subscribedIcon()
{
    return syncedFilterIcon(m_subscribedIcon, ":/icons/16x16/actions/collections-subscribed.png");
}

QIcon SyncedFilter::publicIcon()
{
    // The same picture as subscribed.
    return syncedFilterIcon(m_publicIcon, ":/icons/16x16/actions/collections-subscribed.png");
}

QIcon SyncedFilter::privateIcon()
{
    return syncedFilterIcon(m_privateIcon, ":/icons/16x16/actions/folder.png");
}

void SyncedFilter::setDataStore(DataStore *store)
{
    m_dataStore = store;
}

DataStore *SyncedFilter::transactionStore() const
{
    return DataStore::onOwnThread(m_dataStore);
}

// Climbs while the parent is a synced filter that has a parent itself, and so stops one level
// below the root. For root > A > B > C, a call on C moves to B, then to A, and ends there because
// root has no parent: A's policy counts, those of B and C are ignored.
SyncedFilter::SyncPolicy SyncedFilter::effectiveSyncPolicy() const
{
    const SyncedFilter *node = this;
    for (;;) {
        const auto *parent = qobject_cast<const SyncedFilter *>(node->parentFilter());
        if (!parent || !parent->parentFilter())
            break;
        node = parent;
    }
    return node->syncPolicy();
}

bool SyncedFilter::effectiveSyncDownloadFiles() const
{
    // The ancestors are asked first, and a single yes among them decides; a node cannot opt out of
    // it.
    const auto *parent = qobject_cast<const SyncedFilter *>(parentFilter());
    if (parent && parent->effectiveSyncDownloadFiles())
        return true;
    return syncDownloadFiles();
}

SyncedFilter::SyncPolicy SyncedFilter::syncPolicyFromString(const QString &text)
{
    return text == QLatin1String("nosync") ? SyncNoFiles : SyncAllFiles;
}

// Two texts stand for four policies, so a round trip loses detail: SyncPolicyNotSet is written as
// "sync" and read back as SyncAllFiles.
QString SyncedFilter::stringFromSyncPolicy(SyncPolicy policy)
{
    return policy == SyncNoFiles ? QStringLiteral("nosync") : QStringLiteral("sync");
}

SyncedFilter::SyncPolicy SyncedFilter::getLegacySyncPolicy(const SyncedFilter *filter)
{
    // The result is only ever SyncAllFiles or SyncPolicyNotSet, as the other two policies are
    // mapped onto these.
    switch (filter->syncPolicy()) {
    case SyncFilesInSelectedCollections:
        return SyncAllFiles;
    case SyncNoFiles:
        return SyncPolicyNotSet;
    default:
        return filter->syncPolicy();
    }
}

QString SyncedFilter::serialize(const QString &syncFiles, const QString &syncPublications)
{
    QVariantMap map;
    map.insert(QStringLiteral("sync_files"), syncFiles);
    map.insert(QStringLiteral("sync_publications"), syncPublications);
    return QString::fromUtf8(JsonUtils::formatJson(map, false));
}

QString SyncedFilter::parse(const QString &json, const QString &key)
{
    const QVariantMap object = JsonUtils::parseObject(json, nullptr);
    const auto it = object.constFind(key);
    return it == object.constEnd() ? QString() : it->toString();
}

bool SyncedFilter::isFromZoteroApi() const
{
    return m_isFromZoteroApi;
}

#include "moc_SyncedFilter.cpp"
