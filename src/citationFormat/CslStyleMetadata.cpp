/*
 * Reads the descriptive header of a CSL style from XML and decides whether it can identify a
 * style. parse() walks the document with a path matcher and stops at the end of the info element,
 * so the rules that follow it are not parsed; parseFile() hands it the bytes of a file. Unreadable
 * data gives the empty record, which isValid() rejects. The summary is set by the constructor
 * alone and stays empty after parse().
 */
#include "citationFormat/CslStyleMetadata.h"

#include <QFile>
#include <QUrl>

#include "shared/log/ApplicationLog.h"
#include "shared/text/DateUtils.h"
#include "shared/xml/XmlPath.h"
#include "shared/xml/XmlStreamReader.h"

CslStyleMetadata::CslStyleMetadata(const QString &id, const QString &title, const QString &summary,
                                   const QString &authors, const QDateTime &updated)
    : m_id(id)
    , m_title(title)
    , m_summary(summary)
    , m_authors(authors)
    , m_updated(updated)
{ }

bool CslStyleMetadata::isValid() const
{
    const QUrl url(m_id, QUrl::TolerantMode);
    if (url.isEmpty() || !url.isValid())
        return false;
    // QUrl keeps the scheme in lower case, so an id written with "HTTP" passes too.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    return !m_title.isEmpty();
}

QString CslStyleMetadata::suggestFileName() const
{
    if (!isValid())
        return QStringLiteral("UnknownName");
    return m_id.split(QLatin1Char('/')).last();
}

CslStyleMetadata CslStyleMetadata::parse(const QByteArray &data)
{
    XmlStreamReader reader(data);
    if (!reader.readToStartElement())
        return CslStyleMetadata();

    // The values are compared with the index matchedPath() returns, so their order must be that of
    // the addPath() calls below: Title is 0 for the first path, InfoEnd 6 for the last.
    enum { Title, Id, AuthorName, Updated, Link, Style, InfoEnd };
    XmlPath paths;
    paths.addPath(QStringLiteral("style/info/title"));
    paths.addPath(QStringLiteral("style/info/id"));
    paths.addPath(QStringLiteral("style/info/author/name"));
    paths.addPath(QStringLiteral("style/info/updated"));
    paths.addPath(QStringLiteral("style/info/link"));
    paths.addPath(QStringLiteral("style"));
    paths.addPath(QStringLiteral("style/info$"));

    CslStyleMetadata metadata;
    const auto elementText = [&reader] {
        return reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    };
    bool infoDone = false;
    paths.begin(&reader);
    while (!infoDone && paths.nextMatch()) {
        // At the end tag of info the matcher may name "style" (still open
        // above it) first: the end tag itself says which path completed.
        const int matched = reader.isEndElement() ? InfoEnd : paths.matchedPath();
        switch (matched) {
        case Title:
            metadata.m_title = elementText();
            break;
        case Id:
            metadata.m_id = elementText();
            break;
        case AuthorName: {
            // Runs once per author name: "A" followed by "B" leaves "A, B".
            const QString name = elementText();
            if (!metadata.m_authors.isEmpty())
                metadata.m_authors += QLatin1String(", ");
            metadata.m_authors += name;
            break;
        }
        case Updated:
            metadata.m_updated = DateUtils::fromISO8601(elementText());
            break;
        // Links with another rel are passed over, and of two that qualify the later one wins.
        case Link: {
            const QStringRef rel = reader.attributes().value(QLatin1String("rel"));
            if (rel == QLatin1String("source") || rel == QLatin1String("independent-parent"))
                metadata.m_aliasTarget
                        = reader.attributes().value(QLatin1String("href")).toString();
            break;
        }
        case Style: {
            const QXmlStreamAttributes attributes = reader.attributes();
            // The root may be matched again while it is open, so a value already set is kept.
            if (metadata.m_defaultLocale.isNull()
                && attributes.hasAttribute(QLatin1String("default-locale")))
                metadata.m_defaultLocale
                        = attributes.value(QLatin1String("default-locale")).toString();
            if (metadata.m_styleClass.isNull() && attributes.hasAttribute(QLatin1String("class")))
                metadata.m_styleClass = attributes.value(QLatin1String("class")).toString();
            break;
        }
        case InfoEnd:
            infoDone = true;
            break;
        default:
            break;
        }
        // Malformed XML, or a child element inside one of the texts read above, ends the walk;
        // what was gathered up to then is kept.
        if (reader.hasError())
            break;
    }

    if (metadata.m_id.isEmpty()) {
        LOG << "Citation style does not have an ID set";
        return CslStyleMetadata();
    }
    // Unlike a missing id, this still returns the record, so the caller has to ask isValid()
    // itself.
    if (!metadata.isValid())
        LOG << "Citation style ID is invalid" << metadata.m_id;
    return metadata;
}

CslStyleMetadata CslStyleMetadata::parseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CslStyleMetadata();
    return parse(file.readAll());
}
