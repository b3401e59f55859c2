#pragma once

#include <QList>

#include "openapi/OApiGroup.h"
#include "openapi/OApiGroupList.h"
#include "remote/ApiError.h"
#include "remote/ApiPagedWalk.h"
#include "services/annotations/ServiceBatch.h"

class OApiRequestGroupsv2;

// Pages through the signed-in user's groups on the web API, one page at a
// time, each asked after the last group of the previous page.
class GroupPageBatch : public ServiceBatch
{
    Q_OBJECT

public:
    static const unsigned int GROUP_PAGE_BATCH_LIMIT;

    // Asks the first page at once.
    static Pointer create(unsigned int pageSize, QObject *parent = nullptr);
    ~GroupPageBatch() override;

public slots:
    void cancel() override;

signals:
    void batchCompleted(const QList<OApiGroup> &groups);
    void pageCompleted(const QList<OApiGroup> &page);
    void pageFailed(const ApiError &error);

private slots:
    void gotPage(const OApiGroupList &groups);

private:
    GroupPageBatch(unsigned int pageSize, QObject *parent);

    unsigned int m_pageSize;
    OApiRequestGroupsv2 *m_request;
    QList<OApiGroup> m_allGroups;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
};
