#pragma once

#include "remote/ZoteroApiUserRequest.h"

// A Zotero user request that writes: calls recorded while the write mark is
// set carry a "Zotero-Write-Token". The token is made when the call is
// recorded and stays with it, so a call sent again after a Retry-After is
// applied by the service at most once.
class ZoteroApiWritableUserRequest : public ZoteroApiUserRequest
{
public:
    using ZoteroApiUserRequest::ZoteroApiUserRequest;

    // 16 random bytes as 32 lowercase hexadecimal digits.
    static QByteArray createWriteToken();

protected:
    void setWriteMark(bool mark) { m_writeMark = mark; }
    // A POST of the resource under the write mark.
    void postUnderWriteMark(const QString &resource, const CallDetails::Attributes &attributes);
    // A POST whose body is the JSON text of the value.
    void postJson(const QString &resource, const QVariant &userData, const QVariant &value);
    QByteArray writeTokenForNewCall() override;

private:
    bool m_writeMark = false;
};
