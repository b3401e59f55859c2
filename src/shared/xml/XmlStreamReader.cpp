/*
 * Extends QXmlStreamReader with a feed between the device and the parser, helpers that read or
 * skip whole elements, and a tally of the elements skipped. The feed exists only when reading from
 * a device: setDevice() makes it, readNext() reports tokens to it, and device() and tokenTooLong()
 * ask it. A name skipped repeatedly within one record is counted once.
 */
#include "shared/xml/XmlStreamReader.h"

#include <QIODevice>
#include <QTextStream>

#include "shared/xml/XmlTokenFeed.h"

namespace {

bool xmlStreamReaderHasNonSpace(const QStringRef &text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

} // namespace

XmlStreamReader::XmlStreamReader() = default;

XmlStreamReader::XmlStreamReader(QIODevice *device)
{
    setDevice(device);
}

// No feed is made for data in memory, so device() is null and tokenTooLong() false.
XmlStreamReader::XmlStreamReader(const QByteArray &data)
    : QXmlStreamReader(data)
{ }

XmlStreamReader::XmlStreamReader(const char *data)
    : QXmlStreamReader(data)
{ }

XmlStreamReader::XmlStreamReader(const QString &data)
    : QXmlStreamReader(data)
{ }

XmlStreamReader::~XmlStreamReader()
{
    // The reader lets go of the feed before it is deleted.
    QXmlStreamReader::setDevice(nullptr);
}

void XmlStreamReader::setDevice(QIODevice *device)
{
    // The new feed is installed before the assignment to m_feed deletes the old one, so the base
    // reader never points at a deleted feed.
    std::unique_ptr<XmlTokenFeed> feed(device ? new XmlTokenFeed(device) : nullptr);
    QXmlStreamReader::setDevice(feed.get());
    m_feed = std::move(feed);
}

QIODevice *XmlStreamReader::device() const
{
    return m_feed ? m_feed->source() : nullptr;
}

bool XmlStreamReader::tokenTooLong() const
{
    return m_feed && m_feed->overflowed();
}

QXmlStreamReader::TokenType XmlStreamReader::readNext()
{
    // The base readNext() is not virtual, so base helpers such as readElementText() bypass this
    // function and the feed hears nothing of their tokens.
    const TokenType type = QXmlStreamReader::readNext();
    if (m_feed && type != Invalid)
        m_feed->tokenRead();
    return type;
}

bool XmlStreamReader::readTo(TokenType type)
{
    // Reads before it compares, so a current token of the same type is passed over.
    while (!atEnd()) {
        if (readNext() == type)
            break;
    }
    return tokenType() == type;
}

bool XmlStreamReader::readToStartElement()
{
    return readTo(StartElement);
}

bool XmlStreamReader::atEndElement(const QString &name) const
{
    return isEndElement() && qualifiedName() == name && !hasError();
}

QString XmlStreamReader::readNestedElementText(bool keepText)
{
    // The reader stands on the element's start tag, which counts as level 1; the loop ends on its
    // end tag, or early on an error with the text read so far.
    int level = 1;
    QString result;
    while (level > 0 && !atEnd()) {
        switch (readNext()) {
        case StartElement:
            ++level;
            break;
        case EndElement:
            --level;
            break;
        case Characters:
        case EntityReference:
            // White space between child elements is layout; inside one it
            // is text: a style run holding only the space between words.
            if (keepText && (level > 1 || xmlStreamReaderHasNonSpace(text())))
                result += text();
            break;
        default:
            break;
        }
    }
    return result;
}

void XmlStreamReader::noteSkipped(QSet<QString> *names, QMap<QString, Records> *records)
{
    const QString skipped = name().toString();
    names->insert(skipped);
    Records &held = (*records)[skipped];
    // After a skip in record 5, more skips of the name there add nothing; the first in record 6
    // adds one.
    if (held.last != m_record) {
        held.last = m_record;
        ++held.count;
    }
}

QMap<QString, int> XmlStreamReader::counts(const QMap<QString, Records> &records)
{
    QMap<QString, int> counted;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        counted.insert(it.key(), it.value().count);
    return counted;
}

void XmlStreamReader::skipUnhandledElement()
{
    noteSkipped(&m_unhandledElements, &m_unhandledRecords);
    readNestedElementText(false);
}

void XmlStreamReader::skipUnexpectedElement()
{
    noteSkipped(&m_unexpectedElements, &m_unexpectedRecords);
    readNestedElementText(false);
}

QString XmlStreamReader::prettyErrorString() const
{
    QString message = QStringLiteral("XML parse error at line %1, column %2, character %3.\n"
                                     "Error details: %4")
                              .arg(QString::number(lineNumber()), QString::number(columnNumber()),
                                   QString::number(characterOffset()), errorString());
    QIODevice *source = device();
    if (!source || source->isSequential())
        return message;

    // Rewinding moves the device under the parser, so reading cannot go on after this.
    source->seek(0);
    QTextStream stream(source);
    const qint64 errorLine = lineNumber();
    const qint64 errorColumn = columnNumber();
    qint64 line = 1;
    qint64 column = 1;
    QString context;
    while (!stream.atEnd() && line <= errorLine) {
        const QString c = stream.read(1);
        if (c == QLatin1String("\n")) {
            ++line;
            column = 1;
            continue;
        }
        if (line == errorLine) {
            context += c;
            if (column == errorColumn)
                break;
        }
        ++column;
    }
    // "Context: " is 9 characters, so for column 5 the 13 spaces put the caret under the fifth
    // character of the line.
    message += QStringLiteral("\nContext: %1\n%2^")
                       .arg(context, QString(static_cast<int>(errorColumn) + 8, QLatin1Char(' ')));
    return message;
}
