#include "GroupPageBatch.h"

#include "remote/OApiRequestGroupsv2.h"

const unsigned int GroupPageBatch::GROUP_PAGE_BATCH_LIMIT = 200;

GroupPageBatch::GroupPageBatch(unsigned int pageSize, QObject *parent)
    : ServiceBatch(parent)
    , m_pageSize(pageSize)
    , m_request(new OApiRequestGroupsv2)
{
    qRegisterMetaType<OApiGroupList>("OApiGroupList");
    qRegisterMetaType<ApiError>("ApiError");
    connect(m_request, &OApiRequestGroupsv2::getAllUserGroupsResult, this, &GroupPageBatch::gotPage,
            Qt::QueuedConnection);
    connect(m_request, &OApiRequestGroupsv2::getAllUserGroupsFailed, this,
            &GroupPageBatch::pageFailed, Qt::QueuedConnection);
    m_request->getAllUserGroups(qint32(m_pageSize), Option<QString>());
}

GroupPageBatch::~GroupPageBatch()
{
    delete m_request;
}

ServiceBatch::Pointer GroupPageBatch::create(unsigned int pageSize, QObject *parent)
{
    return Pointer(new GroupPageBatch(pageSize, parent));
}

void GroupPageBatch::gotPage(const OApiGroupList &groups)
{
    // A full page given before would be asked after again, for ever.
    if (!groups.isEmpty() && m_seenMarkers.repeats(groups.last().id())) {
        emit pageFailed(ApiPagedWalk::SeenMarkers::repeatedPageError());
        return;
    }
    QList<OApiGroup> page;
    QString lastId;
    for (const OApiGroup &group : groups) {
        page.append(group);
        m_allGroups.append(group);
        lastId = group.id();
    }
    emit pageCompleted(page);

    if (unsigned(page.size()) < m_pageSize) {
        emit batchCompleted(m_allGroups);
        finish();
        return;
    }
    m_request->getAllUserGroups(qint32(m_pageSize), Option<QString>(lastId));
}

void GroupPageBatch::cancel()
{
    m_request->cancel();
    finish();
}

#include "moc_GroupPageBatch.cpp"
