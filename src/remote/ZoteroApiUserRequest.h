#pragma once

#include "remote/ZoteroApiRequest.h"

// A Zotero request about one user's library: paths under /users/<id>/.
class ZoteroApiUserRequest : public ZoteroApiRequest
{
    Q_OBJECT

public:
    using ZoteroApiRequest::ZoteroApiRequest;

    void setUserId(const QString &userId) { m_userId = userId; }
    QString userId() const { return m_userId; }

    bool isUserRequest() const override { return true; }
    QString createQueryPath(const QString &resource) override;

private:
    QString m_userId;
};
