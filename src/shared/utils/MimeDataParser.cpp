/*
 * Finds URLs in clipboard or drag data by trying its forms in turn, going on to the next when one
 * yields nothing. The data stays with the caller; the object holds a bare pointer to it, which may
 * be null.
 */
#include "MimeDataParser.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

QList<QUrl> mimeDataUrlsFromText(const QString &text)
{
    static const QRegularExpression schemeStart(QStringLiteral("^[a-z]+://"));
    QList<QUrl> urls;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // simplified() also strips the "\r" that Windows line ends leave behind.
        const QString part = line.simplified();
        // The scheme must be lower-case letters followed by "://", so "mailto:" lines and plain
        // prose are dropped.
        if (!schemeStart.match(part).hasMatch())
            continue;
        const QUrl url(part, QUrl::TolerantMode);
        if (url.isValid())
            urls.append(url);
    }
    return urls;
}

QList<QUrl> mimeDataUrlsFromHtml(const QString &html)
{
    QList<QUrl> urls;
    // A fragment may hold several top-level elements, but XML allows one root; without the wrapper
    // the reader would fail after the first.
    QXmlStreamReader reader(QStringLiteral("<root>") + html + QStringLiteral("</root>"));
    // Links read before an XML error are kept.
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("a") && reader.name() != QLatin1String("link"))
            continue;
        const QUrl url(reader.attributes().value(QLatin1String("href")).toString(),
                       QUrl::TolerantMode);
        // An element without href gives an empty URL, which is not valid and so is left out.
        if (url.isValid())
            urls.append(url);
    }
    return urls;
}

} // namespace

MimeDataParser::MimeDataParser(const QMimeData *mimeData)
    : m_mimeData(mimeData)
{
    debugPrintMimeData(mimeData);
}

const QMimeData *MimeDataParser::mimeData() const
{
    return m_mimeData;
}

QList<QUrl> MimeDataParser::parseUrlList() const
{
    QList<QUrl> urls;
    if (!m_mimeData)
        return urls;
    // A URL list that is present but empty still lets the text and HTML be tried.
    if (m_mimeData->hasUrls())
        urls = m_mimeData->urls();
    if (urls.isEmpty() && m_mimeData->hasText())
        urls = mimeDataUrlsFromText(m_mimeData->text());
    if (urls.isEmpty() && m_mimeData->hasHtml())
        urls = mimeDataUrlsFromHtml(m_mimeData->html());
    return urls;
}

QStringList MimeDataParser::urlMimeFormats()
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain"),
            QStringLiteral("text/html")};
}

bool MimeDataParser::mimeDataSupportsMimeType(const QMimeData *mimeData, const QStringList &formats)
{
    if (!mimeData)
        return false;
    for (const QString &format : formats) {
        if (mimeData->hasFormat(format))
            return true;
    }
    return false;
}

void MimeDataParser::debugPrintMimeData(const QMimeData *mimeData)
{
    Q_UNUSED(mimeData)
}

void MimeDataParser::debugPrintMimeData() const
{
    debugPrintMimeData(m_mimeData);
}
