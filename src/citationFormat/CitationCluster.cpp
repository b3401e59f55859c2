/*
 * Reads a word processor's citation field into a list of cites and writes that list back as field
 * code with citation JSON. Reading starts from a field code or a parsed JSON object and fills
 * m_citations, plus one item object per document in m_itemJson, which keeps links and unknown keys
 * for the next write. Writing goes from fieldCode() through json() and jsonData() to
 * jsonDataFromCitation(), which numbers the items anew. Comparing the shown text with the stored
 * one tells an automatic citation from an edited one. merge() joins clusters by document link,
 * then by bibliographic text.
 */
#include "citationFormat/CitationCluster.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include "citationFormat/CiteprocJsonToDocument.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/DocumentsModel.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/log/ApplicationLog.h"
#include "shared/xml/XmlUtils.h"

const QString CitationCluster::documentNotFoundTitle = QStringLiteral("Document not found (%1)");
const QString CitationCluster::cslCitationSchemaUri = QStringLiteral(
        "https://github.com/citation-style-language/schema/raw/master/csl-citation.json");
const QString CitationCluster::defaultFieldCode
        = QStringLiteral("Corvanta Citation<UUIDLIST> CSL_CITATION <JSONDATA>");

namespace {

const char citationMarker[] = "Corvanta Citation";
const char editedCitationMarker[] = "Corvanta Edited Citation";
const char documentNotInLibrary[] = "{Document not in library}";

QString webServiceHost()
{
    return DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web);
}

// Without a window to tell it in: a box that waits for nobody, one at a
// time. Fields are read for requests of the plug-in port; a box per field,
// each waiting in a loop of its own, would hold every request that came
// meanwhile and cover the screen.
void showSchemaWarningBox(const QString &message)
{
    // The pointer clears itself when the closed box is deleted, which lets a later warning open a
    // new one. Without WA_DeleteOnClose the box would stay hidden but alive, and no further
    // warning would appear.
    static QPointer<QMessageBox> shown;
    if (shown)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Corvanta Dorazer"), message,
                                QMessageBox::Ok);
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    shown = box;
    box->show();
}

CitationCluster::SchemaWarningPrompt &schemaWarningPrompt()
{
    static CitationCluster::SchemaWarningPrompt prompt;
    return prompt;
}

CitationCluster::Citation citationOf(const Document::Pointer &document)
{
    CitationCluster::Citation citation;
    citation.document = document;
    return citation;
}

QString uuidOf(const Document::Pointer &document)
{
    return document ? document->fieldValue<QString>(DocumentEnums::UuidField) : QString();
}

// A decimal character reference as one character; above the 16-bit range
// the character is written as a surrogate pair.
QString characterOf(const QString &digits, bool *ok)
{
    // A code such as 128512 becomes the pair D83D DE00. Above 0x10FFFF, the last Unicode code
    // point, the result is the null character with ok still true; for text that is no number, or
    // one too large for uint, ok is false.
    const uint code = digits.toUInt(ok);
    if (!*ok || code > 0x10FFFF)
        return QString(QChar(0));
    if (QChar::requiresSurrogates(code)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
        return QString(pair, 2);
    }
    return QString(QChar(static_cast<ushort>(code)));
}

} // namespace

uint qHash(const CitationCluster::CitationOptions &options, uint)
{
    return uint(options.locatorType) ^ qHash(options.locator) ^ qHash(options.prefix)
            ^ qHash(options.suffix) ^ uint(options.suppressAuthor ? 1 : 0);
}

// Documents are hashed by object address, not by uuid, so two objects for one uuid usually hash
// differently. The shift folds in the upper half of the address, which the cut to 32 bits would
// drop. Equal prefix and suffix cancel out in the XOR, which costs no more than a collision.
uint qHash(const CitationCluster::Citation &citation, uint)
{
    const auto address = reinterpret_cast<quint64>(citation.document.data());
    const uint documentHash = uint(address ^ (address >> 31));
    return uint(citation.locatorType) ^ qHash(citation.locator) ^ qHash(citation.prefix)
            ^ qHash(citation.suffix) ^ uint(citation.suppressAuthor ? 1 : 0) ^ documentHash;
}

CitationCluster::CitationCluster(const Account &account)
{
    init(account);
}

CitationCluster::CitationCluster(const QList<Document::Pointer> &documents, const Account &account)
{
    init(account);
    setDocuments(documents);
}

CitationCluster::CitationCluster(const QList<Citation> &citations, const Account &account)
{
    init(account);
    setDocuments(citations);
}

// The shown text has to be set before readFieldCode(), which compares it with the stored text and
// puts it in an error message. It is kept as plain text, so a change of tags alone does not count
// as an edit.
CitationCluster::CitationCluster(const QString &fieldCode, const QString &shownText,
                                 const DocumentsModel *model, const Account &account, int noteIndex)
{
    init(account);
    m_noteIndex = noteIndex;
    m_displayedText = formatToPlainText(shownText);
    readFieldCode(fieldCode, model);
}

CitationCluster::CitationCluster(const QVariantMap &json, const QString &shownText,
                                 const DocumentsModel *model, const Account &account, int noteIndex)
{
    m_displayedText = formatToPlainText(shownText);
    init(account);
    m_noteIndex = noteIndex;
    initFromJson(json, model);
}

CitationCluster::Pointer CitationCluster::emptyCluster(const Account &account)
{
    return Pointer::create(account);
}

// Leaves m_displayedText alone, so a constructor may set it before or after this call; the note
// index is reset here and has to be set afterwards.
void CitationCluster::init(const Account &account)
{
    m_account = account;
    m_documentsWithNoData = 0;
    m_citationType = 0;
    m_fieldCode = defaultFieldCode;
    m_noteIndex = 0;
}

void CitationCluster::setSchemaWarningPrompt(const SchemaWarningPrompt &prompt)
{
    schemaWarningPrompt() = prompt;
}

// Rebuilds the cites but does not clear m_itemJson: an object left from earlier supplies links and
// unknown keys for a document cited again. With A at page 5 twice and A at page 7, the repeat is
// dropped and the other two get ITEM-1 and ITEM-2; the object stored for A is then that of the
// last cite.
void CitationCluster::setDocuments(const QList<Citation> &citations)
{
    m_citations.clear();
    // A document may be cited twice in one citation (two places in it); only
    // a cite repeated as it stands is taken once.
    QSet<QStringList> taken;
    int number = 1;
    for (const Citation &citation : citations) {
        const QStringList cite {uuidOf(citation.document), QString::number(citation.locatorType),
                                citation.locator,          citation.prefix,
                                citation.suffix,           citation.suppressAuthor ? "1" : "0"};
        if (taken.contains(cite))
            continue;
        taken.insert(cite);
        // A document that left the library has no item object to keep.
        if (citation.document)
            m_itemJson.insert(citation.document, jsonDataFromCitation(citation, number));
        m_citations.append(citation);
        ++number;
    }
}

void CitationCluster::setDocuments(const QList<Document::Pointer> &documents)
{
    QList<Citation> citations;
    for (const Document::Pointer &document : documents)
        citations << citationOf(document);
    setDocuments(citations);
}

QList<Document::Pointer> CitationCluster::documents() const
{
    QList<Document::Pointer> documents;
    for (const Citation &citation : m_citations)
        documents << citation.document;
    return documents;
}

// Builds one citation item from the object stored for the document, so keys this class does not
// know pass through. The result is not put into m_itemJson here; callers do that where it is
// wanted. The number only makes the id, ITEM-1 for 1, which is used for the item and for its
// itemData alike.
QVariantMap CitationCluster::jsonDataFromCitation(const Citation &citation, int number,
                                                  ItemData itemData) const
{
    const Document::Pointer &document = citation.document;
    QVariantMap item = m_itemJson.value(document).toMap();
    const QString id = QStringLiteral("ITEM-%1").arg(number);
    item.insert(QStringLiteral("id"), id);
    if (itemData == WithItemData)
        item.insert(QStringLiteral("itemData"),
                    DocumentToCiteprocJson::convert(document, id, false));
    else
        item.remove(QStringLiteral("itemData"));

    QVariantList links = item.value(QStringLiteral("uris")).toList();
    const QString link = corvantaUri(document);
    // When the current link is missing from the list, it takes the place of the one recorded
    // earlier for this document, as after a change of server. Links of other origin stay.
    const auto previous = m_corvantaUriByDocument.constFind(document);
    if (previous != m_corvantaUriByDocument.constEnd() && previous.value() != link)
        links.removeAll(previous.value());
    if (!link.isEmpty() && !links.contains(link)) {
        m_corvantaUriByDocument.insert(document, link);
        links.append(link);
        item.insert(QStringLiteral("uris"), links);
    }

    // The item object is kept per document: what another cite of the same
    // document put there is not this cite's. A label the program does not
    // know came with this cite from the plug-in and stays.
    item.remove(QStringLiteral("locator"));
    item.remove(QStringLiteral("prefix"));
    item.remove(QStringLiteral("suffix"));
    const QString label = item.value(QStringLiteral("label")).toString();
    if (!label.isEmpty()
        && CslEquivalents::cslToCorvantaLocator(label) != CslEquivalents::NoLocator)
        item.remove(QStringLiteral("label"));
    JsonUtils::insertIfNotEmpty(item, QStringLiteral("locator"), citation.locator);
    // A page is written without a label, so a locator of 12 with no label stands for page 12.
    if (citation.locatorType == CslEquivalents::PageLocator) {
        item.remove(QStringLiteral("label"));
    } else {
        JsonUtils::insertIfNotEmpty(item, QStringLiteral("label"),
                                    CslEquivalents::corvantaToCslLocator(citation.locatorType));
    }
    JsonUtils::insertIfNotEmpty(item, QStringLiteral("prefix"), citation.prefix);
    JsonUtils::insertIfNotEmpty(item, QStringLiteral("suffix"), citation.suffix);
    item.remove(QStringLiteral("suppress-author"));
    if (citation.suppressAuthor)
        item.insert(QStringLiteral("suppress-author"), 1);
    return item;
}

QVariantMap CitationCluster::jsonDataFromDocument(const Document::Pointer &document,
                                                  int number) const
{
    return jsonDataFromCitation(citationOf(document), number);
}

// Cites whose document is gone are passed over without using up a number, so the ids run without
// gaps: with the second of three missing, the items are ITEM-1 and ITEM-2.
QVariantList CitationCluster::citationItems() const
{
    QVariantList items;
    int number = 1;
    for (const Citation &citation : m_citations) {
        if (!citation.document)
            continue;
        items << jsonDataFromCitation(citation, number);
        ++number;
    }
    return items;
}

// Const, yet it writes to m_json, which also carries the keys read from the field into the next
// write. The overload puts the items only into the copy it returns.
QVariantMap CitationCluster::jsonData() const
{
    const QVariantList items = citationItems();
    m_json.insert(QStringLiteral("citationItems"), items);
    return jsonData(items);
}

QVariantMap CitationCluster::jsonData(const QVariantList &citationItems) const
{
    if (!m_json.contains(QStringLiteral("schema")))
        m_json.insert(QStringLiteral("schema"), cslCitationSchemaUri);
    QVariantMap properties = m_json.value(QStringLiteral("properties")).toMap();
    properties.insert(QStringLiteral("noteIndex"), m_noteIndex);
    m_json.insert(QStringLiteral("properties"), properties);
    QVariantMap json = m_json;
    json.insert(QStringLiteral("citationItems"), citationItems);
    return json;
}

QString CitationCluster::json() const
{
    m_json = jsonData();
    QString text = DocumentToCiteprocJson::serialize(m_json);
    // These characters occur in JSON only inside strings, where the Unicode escape means the same,
    // so the text still parses alike.
    text.replace(QLatin1Char('&'), QLatin1String("\\u0026"));
    text.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    text.replace(QLatin1Char('>'), QLatin1String("\\u003e"));
    return text;
}

// The prefix that links are built with and recognised by. Without an account e-mail it is made
// from unknownServer, so links made under an account are then not taken as own ones.
QString CitationCluster::protocolAndServer() const
{
    const QString host
            = m_account.email().isEmpty() ? QStringLiteral("unknownServer") : m_account.server();
    return QStringLiteral("http://%1").arg(host);
}

// The uuid goes in without braces; initFromJson() puts them back before it asks the library. A
// document without a uuid gets no link.
QString CitationCluster::corvantaUri(const Document::Pointer &document) const
{
    const QString uuid = uuidOf(document);
    if (uuid.isEmpty())
        return QString();
    return QStringLiteral("%1/documents/?uuid=%2")
            .arg(protocolAndServer(), stripUuidBrackets(uuid));
}

QStringList CitationCluster::uris(const Document::Pointer &document) const
{
    return m_itemJson.value(document).toMap().value(QStringLiteral("uris")).toStringList();
}

QStringList CitationCluster::corvantaUris(const Document::Pointer &document) const
{
    return uris(document).filter(corvantaLinkPattern());
}

QRegularExpression CitationCluster::corvantaLinkPattern() const
{
    // The host's dots match any character, as they always have.
    return QRegularExpression(QStringLiteral("^%1(.*)").arg(protocolAndServer()));
}

void CitationCluster::addUris(const Document::Pointer &document, const QStringList &newUris)
{
    QStringList list = uris(document) + newUris;
    list.removeDuplicates();
    setUris(document, list);
}

void CitationCluster::setUris(const Document::Pointer &document, const QStringList &newUris)
{
    QVariantMap item = m_itemJson.value(document).toMap();
    QVariantList links;
    for (const QString &link : newUris)
        links << link;
    item.insert(QStringLiteral("uris"), links);
    m_itemJson.insert(document, item);
}

QString CitationCluster::stripUuidBrackets(const QString &uuid)
{
    if (uuid.startsWith(QLatin1Char('{')) && uuid.endsWith(QLatin1Char('}')))
        return uuid.mid(1, uuid.size() - 2);
    return uuid;
}

// Takes two forms of field code: one with citation JSON after CSL_CITATION, and one with a bare
// list of uuids after the marker. Both leave a template in m_fieldCode with placeholders for uuids
// and JSON, which fieldCode() fills. On a failed parse it returns early with no cites, an error in
// m_lastError and no schema check.
void CitationCluster::readFieldCode(const QString &fieldCode, const DocumentsModel *model)
{
    m_fieldCode = fieldCode;
    // The patterns are anchored and run in turn: "ADDIN Ref Corvanta Citation" loses both
    // prefixes, one after the other, while the same words further in are left alone.
    m_fieldCode.remove(QRegularExpression(QStringLiteral("^ADDIN ")));
    m_fieldCode.remove(QRegularExpression(QStringLiteral("^PRINTDATE ")));
    m_fieldCode.remove(QRegularExpression(QStringLiteral("^Ref ")));
    m_fieldCode.remove(QChar(0x15));
    const QString jsonMarker = QStringLiteral("CSL_CITATION ");
    const int jsonStart = m_fieldCode.indexOf(jsonMarker);
    // An empty code is read as the marker with no uuids: a cluster without cites and without an
    // error.
    if (m_fieldCode.isEmpty())
        m_fieldCode = QLatin1String(citationMarker);

    if (jsonStart >= 0) {
        const QString jsonText = m_fieldCode.mid(jsonStart + jsonMarker.size());
        m_fieldCode = m_fieldCode.left(jsonStart) + QLatin1String("CSL_CITATION <JSONDATA>");
        bool ok = false;
        const QVariantMap json = JsonUtils::parseObject(jsonText, &ok);
        if (!ok || !json.contains(QStringLiteral("citationItems"))) {
            LOG << QStringLiteral("CitationCluster JSON parsing failed: ") + jsonText;
            reportFieldCodeParsingError();
            return;
        }
        initFromJson(json, model);
    } else {
        // For "Corvanta Citation{a};{b} Prev{(Smith 2001)}" this keeps "(Smith 2001)" as the
        // previous text and cuts the Prev part, leaving the uuids {a} and {b}. The match runs to
        // the last closing brace, so braces inside the text are kept. Without a usable Prev part
        // the shown text counts as the previous one, and the two agree.
        if (m_fieldCode.contains(QLatin1String(" Prev{"))) {
            const QRegularExpression previous(QStringLiteral(" Prev\\{(.*)\\}"),
                                              QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch match = previous.match(m_fieldCode);
            if (match.hasMatch()) {
                m_previouslyFormattedCitation = formatToPlainText(match.captured(1));
                m_fieldCode.remove(m_fieldCode.indexOf(QLatin1String(" Prev{")),
                                   match.capturedLength(0));
            } else {
                m_previouslyFormattedCitation = m_displayedText;
            }
        } else {
            m_previouslyFormattedCitation = m_displayedText;
        }

        QString code = m_fieldCode;
        if (code.startsWith(QLatin1String(citationMarker))) {
            code.remove(0, int(qstrlen(citationMarker)));
        } else if (code.startsWith(QLatin1String(editedCitationMarker))) {
            code.remove(0, int(qstrlen(editedCitationMarker)));
            setManualFormatting(m_displayedText);
        } else {
            LOG << QStringLiteral("CitationCluster field parsing failed: ") + fieldCode;
            reportFieldCodeParsingError();
            return;
        }
        determineCitationType();
        // From here on the field is written in the JSON form. The uuids are still read from the
        // copy taken above, which does not have this addition.
        m_fieldCode += QLatin1String(" CSL_CITATION <JSONDATA>");

        const QStringList uuids
                = code.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        int number = 1;
        for (const QString &uuid : uuids) {
            Document::Pointer document
                    = model ? model->documentFromUuid(uuid) : Document::Pointer();
            // A uuid missing from the library keeps its place in the citation through a
            // placeholder and is counted. Without a model this happens to every uuid.
            if (!document) {
                ++m_documentsWithNoData;
                document = createPlaceholderDocument(uuid);
            }
            m_itemJson.insert(document, jsonDataFromDocument(document, number));
            m_citations.append(citationOf(document));
            ++number;
        }
    }

    // The uuid list up to the first blank becomes a placeholder, since the cites may change before
    // writing: in "Corvanta Citation{a};{b} CSL_CITATION" the part {a};{b} is replaced. This has
    // to come before ADDIN is put in front, because the pattern is anchored at the marker.
    const QRegularExpression marker(
            QStringLiteral("^(%1|%2)(.*?) ")
                    .arg(QLatin1String(citationMarker), QLatin1String(editedCitationMarker)));
    const QRegularExpressionMatch match = marker.match(m_fieldCode);
    if (match.hasMatch()) {
        m_fieldCode.replace(0, match.capturedLength(0),
                            match.captured(1) + QLatin1String("<UUIDLIST> "));
    }
    m_fieldCode.prepend(QLatin1String("ADDIN "));
    checkSchema();
}

// Another schema only leads to a warning: the cites already read stay, and so does the schema in
// m_json, which is written back as it came. A missing schema is taken as the supported one.
void CitationCluster::checkSchema()
{
    if (!m_json.contains(QStringLiteral("schema")))
        m_json.insert(QStringLiteral("schema"), cslCitationSchemaUri);
    if (m_json.value(QStringLiteral("schema")).toString() == cslCitationSchemaUri)
        return;
    const QString message
            = QCoreApplication::translate("CitationCluster",
                                          "The version of the CSL citation schema in this document "
                                          "is not supported, please try downloading the latest "
                                          "version of Corvanta Dorazer from ")
            + webServiceHost() + QLatin1Char('.');
    if (schemaWarningPrompt())
        schemaWarningPrompt()(message);
    else
        showSchemaWarningBox(message);
}

// The previous text is read first, because determineCitationType() compares it with the shown text
// and placeholders put it in their title. Repeated cites are not dropped here; if a document
// appears several times, m_itemJson keeps the last item read for it.
void CitationCluster::initFromJson(const QVariantMap &json, const DocumentsModel *model)
{
    m_json = json;
    m_previouslyFormattedCitation
            = JsonUtils::getValueAtPath(m_json, QStringLiteral("corvanta.formattedCitation"))
                      .toString();
    determineCitationType();

    const QString server = protocolAndServer();
    const QString notFoundPrefix = documentNotFoundTitle.section(QLatin1String("%1"), 0, 0);
    const QVariantList items = json.value(QStringLiteral("citationItems")).toList();
    for (const QVariant &element : items) {
        const QVariantMap item = element.toMap();
        Citation citation;
        citation.locator = item.value(QStringLiteral("locator")).toString();
        citation.prefix = item.value(QStringLiteral("prefix")).toString();
        citation.suffix = item.value(QStringLiteral("suffix")).toString();
        citation.suppressAuthor = item.value(QStringLiteral("suppress-author")).toBool();
        citation.locatorType = CslEquivalents::cslToCorvantaLocator(
                item.value(QStringLiteral("label")).toString());

        Document::Pointer document;
        if (item.contains(QStringLiteral("uris")) && model) {
            const QStringList links = item.value(QStringLiteral("uris")).toStringList();
            for (const QString &link : links) {
                // Only links of this account's server are looked up; the uuid is what follows the
                // last marker, put back in braces. The first link that finds a document wins and
                // is remembered as written, so that jsonDataFromCitation() can replace it once the
                // current link differs.
                if (!link.startsWith(server))
                    continue;
                const QString marker = QStringLiteral("/documents/?uuid=");
                const int at = link.lastIndexOf(marker);
                if (at < 0)
                    continue;
                document = model->documentFromUuid(
                        QStringLiteral("{%1}").arg(link.mid(at + marker.size())));
                if (document) {
                    m_corvantaUriByDocument.insert(document, link);
                    break;
                }
            }
        }
        if (!document) {
            if (item.contains(QStringLiteral("itemData"))) {
                QVariantMap itemData = item.value(QStringLiteral("itemData")).toMap();
                document = CiteprocJsonToDocument::getDocument(&itemData);
            } else {
                document = createPlaceholderDocument(QString());
            }
            document->setFieldValue(DocumentEnums::ImporterField,
                                    QVariant::fromValue(DocumentEnums::WordProcessorImporter));
            const QDateTime now = QDateTime::currentDateTime();
            document->setFieldValue(DocumentEnums::AddedField, now);
            document->setFieldValue(DocumentEnums::ModifiedField, now);
            // A placeholder written to a field comes back with itemData and the same title, so the
            // title tells placeholders from documents to import. The prefix compared is the title
            // up to its %1, "Document not found (".
            if (!document->fieldValue<QString>(DocumentEnums::TitleField)
                         .startsWith(notFoundPrefix))
                m_documentsToImport.append(document);
        }
        citation.document = document;
        // The item is kept whole, so that keys without a member in Citation survive the next
        // write.
        m_itemJson.insert(document, item);
        m_citations.append(citation);
    }
}

// The previous text must already be set, as it goes into the title: "(Smith 2001)" gives "Document
// not found ((Smith 2001))".
Document::Pointer CitationCluster::createPlaceholderDocument(const QString &uuid) const
{
    Document::Pointer document = Document::create(uuid);
    document->setFieldValue(DocumentEnums::TitleField,
                            documentNotFoundTitle.arg(m_previouslyFormattedCitation));
    document->setFieldValue(DocumentEnums::AuthorsField,
                            QList<QStringList> {{QStringLiteral("Document_not_found")}});
    return document;
}

// Only fills m_lastError; the caller logs and returns. The link is formatted in a string of its
// own, so a %1 in the shown text is not replaced by the contact address.
void CitationCluster::reportFieldCodeParsingError()
{
    // The message is rich text: the field's text comes from the document and
    // is escaped, so it shows as written and cannot add markup or links.
    const QString text = m_displayedText.isEmpty() ? QStringLiteral("(citation text is empty)")
                                                   : m_displayedText.toHtmlEscaped();
    const QString contact = QStringLiteral("https://%1/contact-support").arg(webServiceHost());
    m_lastError
            = QCoreApplication::translate(
                      "CitationCluster",
                      "Problem updating citation: %1<p>You can fix this citation by removing "
                      "and re-inserting it.<p>If the problem persists, please get in touch with ")
                      .arg(text)
            + QStringLiteral("<a href=\"%1\">%1</a>.").arg(contact);
}

// Works on a copy of the template, so the placeholders stay for the next call. JSONDATA is filled
// first; json() leaves no raw angle brackets, so replacing UUIDLIST afterwards cannot touch
// citation data.
QString CitationCluster::fieldCode() const
{
    if (m_citations.isEmpty())
        return QString();
    if (m_citationType == 1) {
        m_fieldCode.replace(QRegularExpression(QStringLiteral("^Corvanta Citation")),
                            QLatin1String(editedCitationMarker));
    } else if (m_citationType == 0) {
        m_fieldCode.replace(QRegularExpression(QStringLiteral("^Corvanta Edited Citation")),
                            QLatin1String(citationMarker));
    }
    QStringList uuids;
    for (const Citation &citation : m_citations)
        uuids << uuidOf(citation.document);
    QString code = m_fieldCode;
    code.replace(QLatin1String("<JSONDATA>"), json());
    code.replace(QLatin1String("<UUIDLIST>"), uuids.join(QLatin1Char(';')));
    return code;
}

// Sets 0 for automatic, 1 for manual, and 2 for a shown text that differs from the stored one with
// no manual text recorded. Stored "(Smith 2001)" and shown "(Smith 2001, p. 4)" give 2; if either
// is empty there is nothing to compare and the result is 0. For type 1 the recorded text is
// replaced by what is shown now.
void CitationCluster::determineCitationType()
{
    if (!manualFormatting().isEmpty()) {
        m_citationType = 1;
        setManualFormatting(m_displayedText);
        return;
    }
    const bool same = formatToPlainText(m_displayedText)
            == formatToPlainText(m_previouslyFormattedCitation);
    m_citationType
            = same || m_displayedText.isEmpty() || m_previouslyFormattedCitation.isEmpty() ? 0 : 2;
}

int CitationCluster::citationType()
{
    determineCitationType();
    return m_citationType;
}

// Uses the type as last determined, unlike citationType(), which works it out anew. Type 0 gives
// the bare pattern %1, other types an empty string.
QString CitationCluster::formattedCitation() const
{
    return m_citationType == 0 ? QStringLiteral("%1") : QString();
}

QString CitationCluster::currentFormattedCitation() const
{
    return JsonUtils::getValueAtPath(m_json, QStringLiteral("corvanta.previouslyFormattedCitation"))
            .toString();
}

QString CitationCluster::manualFormatting() const
{
    return JsonUtils::getValueAtPath(m_json, QStringLiteral("corvanta.manualFormatting"))
            .toString();
}

void CitationCluster::setProductObject(const QVariantMap &product)
{
    if (product.isEmpty())
        m_json.remove(QStringLiteral("corvanta"));
    else
        m_json.insert(QStringLiteral("corvanta"), product);
}

void CitationCluster::setManualFormatting(const QString &text)
{
    m_citationType = 1;
    QVariantMap product = m_json.value(QStringLiteral("corvanta")).toMap();
    if (text.isEmpty())
        product.remove(QStringLiteral("manualFormatting"));
    else
        product.insert(QStringLiteral("manualFormatting"), text);
    setProductObject(product);
}

// The type is set last because setManualFormatting() makes it 1 even for an empty text. With the
// previous text cleared, determineCitationType() finds 0 again later, whatever is shown.
void CitationCluster::setAutomaticFormatting()
{
    setManualFormatting(QString());
    setCurrentFormattedCitation(QString());
    m_previouslyFormattedCitation.clear();
    m_citationType = 0;
}

void CitationCluster::setCurrentFormattedCitation(QString text)
{
    // The not-in-library text does not displace a known citation; the previous text is stored in
    // its place.
    if (text == QLatin1String(documentNotInLibrary) && !m_previouslyFormattedCitation.isEmpty())
        text = m_previouslyFormattedCitation;
    QVariantMap product = m_json.value(QStringLiteral("corvanta")).toMap();
    if (text.isEmpty()) {
        product.remove(QStringLiteral("previouslyFormattedCitation"));
        product.remove(QStringLiteral("plainTextFormattedCitation"));
    } else {
        if (!m_previouslyFormattedCitation.isEmpty()) {
            product.insert(QStringLiteral("previouslyFormattedCitation"),
                           m_previouslyFormattedCitation);
        }
        // initFromJson() takes this key as the previous text at the next reading, which is how an
        // edit made in between is noticed. The text keeps its markup here; both sides are made
        // plain for the comparison.
        product.insert(QStringLiteral("formattedCitation"), text);
        product.insert(QStringLiteral("plainTextFormattedCitation"), formatToPlainText(text));
    }
    setProductObject(product);
}

// Decodes numeric references first and removes tags afterwards, so a tag written as references
// goes too. U+02BC, the modifier letter apostrophe, becomes a plain one, so that difference alone
// does not count as an edit.
QString CitationCluster::formatToPlainText(const QString &text)
{
    QString plain = text;
    plain.replace(QChar(0x02BC), QLatin1Char('\''));
    const QRegularExpression reference(QStringLiteral("<unicode>([0-9]+)</unicode>|&#([0-9]+);"));
    int position = 0;
    while (true) {
        const QRegularExpressionMatch match = reference.match(plain, position);
        if (!match.hasMatch())
            break;
        // The search goes on at the decoded character, not after it, so a decoded ampersand can
        // begin another reference. It ends because a reference is at least four characters long
        // and its replacement at most two.
        position = match.capturedStart(0);
        bool ok = false;
        QString character = characterOf(match.captured(1), &ok);
        if (!ok)
            character = characterOf(match.captured(2), &ok);
        plain.replace(position, match.capturedLength(0), character);
    }
    return XmlUtils::XmlProcessors::removeAllTags(plain);
}

// Identifies a document by content and not by uuid, so separate copies match if these fields are
// equal, as in "On Bees;Smith, Ann;2001;Bee Journal;12;3". The document must not be null.
QString CitationCluster::temporaryDocumentString(const Document::Pointer &document)
{
    QStringList parts {document->fieldValue<QString>(DocumentEnums::TitleField)};
    const auto authors = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    for (const QStringList &author : authors)
        parts << author.join(QLatin1String(", "));
    parts << QString::number(document->fieldValue<int>(DocumentEnums::YearField))
          << document->fieldValue<QString>(DocumentEnums::PublicationField)
          << document->fieldValue<QString>(DocumentEnums::VolumeField)
          << document->fieldValue<QString>(DocumentEnums::IssueField);
    return parts.join(QLatin1Char(';'));
}

void CitationCluster::merge(const CitationCluster &other)
{
    merge(QList<const CitationCluster *> {&other});
}

// Brings in the documents of the other clusters, matched first by link and then by text. A matched
// document adds only its links; a new one is appended as a plain cite, without locator, prefix or
// suffix. An empty list leaves even the formatting as it was.
void CitationCluster::merge(const QList<const CitationCluster *> &others)
{
    if (others.isEmpty())
        return;
    // One index for all of them, kept up as they come: rebuilt for each
    // (with a pattern compiled per document) a merge of many clusters took
    // its time in the square of their citations, on the window's thread.
    // Where two documents share a link or a text, the later one in the
    // citations answers, as a fresh index would have it.
    struct Entry
    {
        Document::Pointer document;
        int position;
    };
    QHash<QString, Entry> byLink;
    QHash<QString, Entry> byText;
    QHash<Document::Pointer, int> positions;
    QRegularExpression ownLinks = corvantaLinkPattern();
    // An equal position may overwrite, so a document indexed again renews its own entries; a
    // smaller one leaves the entry of a later document in place.
    auto index = [&](const Document::Pointer &document, int position) {
        positions.insert(document, position);
        for (const QString &link : uris(document).filter(ownLinks)) {
            const auto found = byLink.constFind(link);
            if (found == byLink.constEnd() || found->position <= position)
                byLink.insert(link, Entry {document, position});
        }
        const QString text = temporaryDocumentString(document);
        const auto found = byText.constFind(text);
        if (found == byText.constEnd() || found->position <= position)
            byText.insert(text, Entry {document, position});
    };
    for (int i = 0; i < m_citations.size(); ++i)
        index(m_citations.at(i).document, i);

    QString otherHost;
    QRegularExpression otherLinks;
    for (const CitationCluster *other : others) {
        if (otherHost.isNull() || other->protocolAndServer() != otherHost) {
            otherHost = other->protocolAndServer();
            otherLinks = other->corvantaLinkPattern();
        }
        QList<Document::Pointer> linked;
        const int firstAdded = m_citations.size();
        for (const Document::Pointer &document : other->documents()) {
            bool matched = false;
            // The loop does not stop at the first hit: a document whose links lead to two cited
            // ones adds its links to both.
            for (const QString &link : other->uris(document).filter(otherLinks)) {
                const auto found = byLink.constFind(link);
                if (found == byLink.constEnd())
                    continue;
                addUris(found->document, other->uris(document));
                linked.append(found->document);
                matched = true;
            }
            if (matched)
                continue;
            const auto sameText = byText.constFind(temporaryDocumentString(document));
            if (sameText != byText.constEnd()) {
                addUris(sameText->document, other->uris(document));
                linked.append(sameText->document);
                continue;
            }
            // The item object comes from the other cluster, with its links and unknown keys. The
            // number 1 is provisional, as citationItems() numbers the items again when writing.
            m_itemJson.insert(document, other->jsonDataFromDocument(document, 1));
            m_citations.append(citationOf(document));
        }
        // What this cluster brought counts for the next ones only. A document
        // indexed again for the links it took back keeps losing its text
        // and its old links to a later document that shares them.
        for (const Document::Pointer &document : qAsConst(linked))
            index(document, positions.value(document));
        for (int i = firstAdded; i < m_citations.size(); ++i)
            index(m_citations.at(i).document, i);
    }
    // The merged citation has to be formatted anew, so neither the manual text nor the previous
    // one applies any longer.
    setAutomaticFormatting();
}
