/*
 * Collects known bibliographic properties from an XMP packet, taken either from setPacket() or
 * from the catalog of the PDF at the stored path. One QXmlStreamReader is passed down through
 * nested readers, from x:xmpmeta over rdf:RDF and rdf:Description to a property and its list
 * items. Each reader is entered on the start element of its level and normally leaves on the
 * matching end element, so its caller goes on right behind it. Found texts end in addValue(),
 * which appends them to m_values; nothing resets that hash, so a second extraction adds to the
 * first.
 */
#include "textExtraction/XmpExtractor.h"

#include <QDir>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

#include "pdfnet/PdfnetDocument.h"

XmpExtractor::XmpExtractor(const QString &filePath)
    : m_filePath(filePath)
{ }

const QStringList &XmpExtractor::propertyNames()
{
    // Compared with the prefix and case as written in the packet; namespace URIs play no part. A
    // packet that binds another prefix to the same namespace matches nothing here.
    static const QStringList names {
            QStringLiteral("dc:contributor"),
            QStringLiteral("dc:creator"),
            QStringLiteral("dc:description"),
            QStringLiteral("dc:identifier"),
            QStringLiteral("dc:publisher"),
            QStringLiteral("dc:subject"),
            QStringLiteral("dc:title"),
            QStringLiteral("pdf:Keywords"),
            QStringLiteral("pim:keyword"),
            QStringLiteral("pim:location"),
            QStringLiteral("pim:organization"),
            QStringLiteral("prism:aggregationType"),
            QStringLiteral("prism:copyright"),
            QStringLiteral("prism:doi"),
            QStringLiteral("prism:edition"),
            QStringLiteral("prism:endingPage"),
            QStringLiteral("prism:genre"),
            QStringLiteral("prism:issn"),
            QStringLiteral("prism:issueIdentifier"),
            QStringLiteral("prism:issueName"),
            QStringLiteral("prism:keyword"),
            QStringLiteral("prism:location"),
            QStringLiteral("prism:number"),
            QStringLiteral("prism:organization"),
            QStringLiteral("prism:pageRange"),
            QStringLiteral("prism:publicationDate"),
            QStringLiteral("prism:publicationName"),
            QStringLiteral("prism:section"),
            QStringLiteral("prism:startingPage"),
            QStringLiteral("prism:volume"),
            QStringLiteral("prism:url"),
            QStringLiteral("UniqueIdentifier:doi"),
    };
    return names;
}

void XmpExtractor::extract()
{
    try {
        // The flag, not the content, decides: an empty packet that was set still keeps the file
        // from being opened.
        if (m_hasPacket) {
            if (!m_packet.isEmpty())
                parseXmp(m_packet);
            return;
        }
        // A missing file gives an empty document, which has no metadata.
        const std::unique_ptr<PdfnetDocument> document(
                PdfnetDocument::openFile(QDir::toNativeSeparators(m_filePath), nullptr, nullptr));
        const QByteArray packet = document->catalogMetadata();
        if (!packet.isEmpty())
            parseXmp(packet);
    } catch (...) {
        // A damaged file: whatever was read stays.
    }
}

// One level of the packet: reads the child element of the given name with
// readChild, until the level's own end element or the end of the input.
static void xmpReadLevel(QXmlStreamReader &reader, QLatin1String childName, QLatin1String endName,
                         const std::function<void()> &readChild)
{
    // atEnd() is also true after an XML error, so one error ends this loop and those of all the
    // levels above it. readChild must consume the child's own end element; otherwise a child named
    // like its parent's end, as with x:xmpmeta in parseXmp(), would end the level too early.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.qualifiedName() == childName)
            readChild();
        else if (reader.isEndElement() && reader.qualifiedName() == endName)
            return;
    }
}

void XmpExtractor::parseXmp(const QByteArray &packet)
{
    QXmlStreamReader reader(packet);
    xmpReadLevel(reader, QLatin1String("x:xmpmeta"), QLatin1String("x:xmpmeta"),
                 [&] { readXmpmeta(reader); });
}

void XmpExtractor::readXmpmeta(QXmlStreamReader &reader)
{
    xmpReadLevel(reader, QLatin1String("rdf:RDF"), QLatin1String("x:xmpmeta"),
                 [&] { readRDF(reader); });
}

void XmpExtractor::readRDF(QXmlStreamReader &reader)
{
    xmpReadLevel(reader, QLatin1String("rdf:Description"), QLatin1String("rdf:RDF"),
                 [&] { readDescription(reader); });
}

void XmpExtractor::readDescription(QXmlStreamReader &reader)
{
    // Simple properties may be written as attributes of the description.
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        // Attributes belong to the reader's current token, the start element, so they are read
        // before the loop below calls readNext(). A property written both ways gets the
        // attribute's value first.
        const QString name = attribute.qualifiedName().toString();
        if (propertyNames().contains(name))
            addValue(name, attribute.value().toString());
    }
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.qualifiedName().toString();
            // Unknown elements are not skipped as a whole: the loop walks on into their content,
            // so a known property nested in one is still collected.
            if (propertyNames().contains(name))
                readXmpElement(reader, name);
        } else if (reader.isEndElement()
                   && reader.qualifiedName() == QLatin1String("rdf:Description")) {
            return;
        }
    }
}

void XmpExtractor::readXmpElement(QXmlStreamReader &reader, const QString &name)
{
    // A property holds either plain text or a container of items. For dc:subject with an rdf:Bag
    // of the items "a" and "b", the line breaks around the bag arrive as characters and are
    // dropped by addValue(), while readElementArray() adds "a" and "b".
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // This reference points into the reader's own buffer and is valid only until the next
            // readNext(), hence the toString() copy handed to readElementArray().
            const QStringRef container = reader.qualifiedName();
            if (container == QLatin1String("rdf:Alt") || container == QLatin1String("rdf:Bag")
                || container == QLatin1String("rdf:Seq"))
                readElementArray(reader, name, container.toString());
        } else if (reader.isCharacters()) {
            // Each run of characters becomes a value of its own; runs are not joined.
            addValue(name, reader.text().toString());
        } else if (reader.isEndElement() && reader.qualifiedName() == name) {
            return;
        }
    }
}

void XmpExtractor::readElementArray(QXmlStreamReader &reader, const QString &name,
                                    const QString &containerName)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.qualifiedName() == QLatin1String("rdf:li")) {
            // Fails with an XML error when the item holds elements; the text
            // read up to there is not the item's value.
            const QString text = reader.readElementText();
            // After an error the loop condition fails here and in every caller, so parsing stops,
            // with the items added earlier kept.
            if (!reader.hasError())
                addValue(name, text);
        } else if (reader.isEndElement() && reader.qualifiedName() == containerName) {
            return;
        }
    }
}

// The only place that writes m_values. Blank text is dropped before the hash is touched, so a name
// is present only with at least one non-empty value. Duplicates are kept.
void XmpExtractor::addValue(const QString &name, const QString &text)
{
    const QString value = text.trimmed();
    if (!value.isEmpty())
        m_values[name].append(value);
}
