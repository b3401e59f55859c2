/*
 * Fills a response in memory and hands it back to its command; nothing here writes to the
 * connection. The reply helpers set status, content type and body together, replacing what an
 * earlier call left there.
 */
#include "httpServer/HttpResponseData.h"

#include "httpServer/HttpCommand.h"
#include "libCorvanta/JsonUtils.h"

#include <QAtomicInt>

namespace {
QAtomicInt liveResponseData;
} // namespace

HttpResponseData::HttpResponseData(HttpRequest *request)
    : m_request(request)
{
    liveResponseData.ref();
}

HttpResponseData::~HttpResponseData()
{
    liveResponseData.deref();
}

int HttpResponseData::liveCount()
{
    return liveResponseData.loadRelaxed();
}

void HttpResponseData::replyWithJson(int status, const QVariant &value)
{
    m_status = status;
    setHeader("Content-Type", QStringLiteral("application/json"));
    m_body = JsonUtils::formatJson(value, false);
}

void HttpResponseData::replyWithHtml(int status, const QString &html)
{
    m_status = status;
    setHeader("Content-Type", QStringLiteral("text/html"));
    m_body = html.toUtf8();
}

void HttpResponseData::replyWithJsonError(int status, const QString &message)
{
    replyWithJson(status, JsonUtils::fromKeyValue(QStringLiteral("error"), message));
}

void HttpResponseData::notifyComplete()
{
    // With no command set there is nobody to tell, and the call does nothing.
    if (m_command)
        m_command->responseComplete(this);
}
