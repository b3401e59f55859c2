/*
 * Keeps an entry in memory for each tracked request and formats entries as text. An entry is
 * appended when tracking begins and completed when the reply's finished signal arrives; in between
 * it holds a reference to the reply. Views are told by index, which is the entry's position in the
 * list until the list is cleared. Entries store raw headers and bodies: redaction happens in the
 * formatting functions, so whoever reads an entry directly gets the unredacted values.
 */
#include "network/NetworkLogger.h"

#include <QThread>

#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/StringUtils.h"
#include "network/NetworkAccess.h"
#include "network/NetworkLogRedaction.h"

namespace {

QString indentHead(const QString &text, const QString &indent)
{
    // The first line gets its indent from the front and each later one from the replacement. The
    // copy is needed because replace() changes the string it is called on.
    return indent + QString(text).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
}

} // namespace

QString statusText(const NetworkLogger::Entry &entry)
{
    if (!entry.status.hasValue())
        return QStringLiteral("In Progress...");
    // A reply that ended without an HTTP answer has status 0 and shows as "0 - " followed by its
    // error text.
    return QStringLiteral("%1 - %2")
            .arg(entry.status.value())
            .arg(NetworkLogRedaction::redactText(entry.errorString));
}

QString headerList(const QString &prefix, const NetworkLogger::HeaderList &headers)
{
    QStringList lines;
    for (const auto &header : headers) {
        lines.append(prefix
                     + QStringLiteral("%1: %2").arg(
                             StringUtils::fromUtf8(header.first),
                             StringUtils::fromUtf8(NetworkLogRedaction::headerValue(
                                     header.first, header.second))));
    }
    return lines.join(QLatin1Char('\n'));
}

QString formatResponseBody(const QByteArray &contentType, const QByteArray &body)
{
    // Tested before any conversion to text, so binary data is shown by its size alone.
    if (StringUtils::isBinaryData(body))
        return QStringLiteral("Binary Data (%1 bytes)").arg(body.size());
    QString text;
    if (contentType.endsWith("json"))
        text = StringUtils::fromUtf8(JsonUtils::prettify(body, 10000));
    // Covers both a body that is not JSON and a prettifier that returned nothing: the body is then
    // shown as it came.
    if (text.isEmpty())
        text = StringUtils::fromUtf8(body);
    return NetworkLogRedaction::redactText(text);
}

NetworkLogger::NetworkLogger(QObject *parent)
    : QObject(parent)
{ }

NetworkLogger::HeaderList NetworkLogger::requestHeaders(const Entry &entry)
{
    HeaderList headers;
    const QList<QByteArray> names = entry.request.rawHeaderList();
    for (const QByteArray &name : names)
        headers.append({name, entry.request.rawHeader(name)});
    return headers;
}

QString NetworkLogger::requestToString(const Entry &entry, const QString &indent)
{
    QString head = QStringLiteral("%1 %2").arg(entry.operation,
                                               NetworkLogRedaction::redactUrl(entry.request.url()));
    head += QLatin1Char('\n') + headerList(QString(), requestHeaders(entry));
    QString text = indentHead(head, indent);
    // The attribute is checked first, so a body marked this way never reaches the formatter,
    // whatever its content type.
    if (entry.requestBody.hasValue()
        && entry.request.attribute(BodyByLengthOnlyAttribute).toBool()) {
        text += QStringLiteral("\n\nBody (%1 bytes)").arg(entry.requestBody.value().size());
    } else if (entry.requestBody.hasValue()) {
        text += QStringLiteral("\n\n")
                + formatResponseBody(entry.request.header(QNetworkRequest::ContentTypeHeader)
                                             .toString()
                                             .toLatin1(),
                                     entry.requestBody.value());
    }
    return text;
}

QString NetworkLogger::responseToString(const Entry &entry, const QString &indent)
{
    QString head = statusText(entry);
    QByteArray contentType;
    if (entry.responseHeaders.hasValue()) {
        head += QLatin1Char('\n') + headerList(QString(), entry.responseHeaders.value());
        for (const auto &header : entry.responseHeaders.value()) {
            // Header names are compared without regard to case, and the last match wins if the
            // header is repeated.
            if (qstricmp(header.first.constData(), "Content-Type") == 0)
                contentType = header.second;
        }
    }
    QString text = indentHead(head, indent) + QLatin1Char('\n');
    if (entry.responseBody.hasValue())
        text += QLatin1Char('\n') + formatResponseBody(contentType, entry.responseBody.value());
    return text;
}

void NetworkLogger::track(NetworkReply::Pointer reply)
{
    // The entry list has no lock, and replyFinished() relies on sender(), so replies living in
    // another thread are left out.
    if (!m_enabled || !reply || reply->thread() != thread())
        return;
    Entry entry;
    entry.startTime = QTime::currentTime();
    QNetworkReply *internal = reply->internalReply();
    entry.request = internal ? internal->request() : QNetworkRequest();
    // This reference keeps the reply alive until replyFinished() drops it, even if the caller lets
    // go earlier.
    entry.reply = reply;
    entry.operation = internal
            ? NetworkAccess::operationString(internal)
            : NetworkAccess::operationString(QNetworkAccessManager::UnknownOperation);
    if (reply->requestBody().hasValue())
        entry.requestBody = reply->requestBody().value();
    m_entries.append(entry);
    connect(reply.data(), &NetworkReply::finished, this, &NetworkLogger::replyFinished);
    // The entry was just appended, so its index is the last one.
    emit requestStarted(m_entries.count() - 1);
}

void NetworkLogger::clear()
{
    m_entries.clear();
    emit cleared();
}

void NetworkLogger::replyFinished()
{
    auto *reply = qobject_cast<NetworkReply *>(sender());
    if (!reply)
        return;
    // The entry is looked up by its reply because the list may have been cleared since track(). In
    // that case nothing matches and the finish goes unrecorded.
    for (int index = 0; index < m_entries.count(); ++index) {
        Entry &entry = m_entries[index];
        if (entry.reply.data() != reply)
            continue;
        entry.endTime = QTime::currentTime();
        // Set even when there was no HTTP answer: having a value, be it 0, is what tells a
        // finished entry from a running one.
        entry.status = reply->httpStatus();
        if (entry.status.value() == 0)
            entry.errorString = reply->errorString();
        entry.responseHeaders = reply->rawHeaderPairs();
        // Held until this slot ends: the entry's reference may be the last.
        const NetworkReply::Pointer keep = entry.reply;
        // Once reset, the entry matches no reply any more, so a second finished signal from the
        // same one changes nothing.
        entry.reply.reset();
        QIODevice *content = reply->loggedContent();
        // Reading a sequential device would take the body away from the caller. A random-access
        // one is read from the start and put back at its old position, so the caller's own reading
        // is not disturbed.
        if (content && !content->isSequential()) {
            const qint64 position = content->pos();
            content->seek(0);
            entry.responseBody = content->readAll();
            content->seek(position);
        }
        emit requestFinished(index);
        return;
    }
}

#include "moc_NetworkLogger.cpp"
