/*
 * Builds the people text, the attachment sort key and the icon that document views show. The sort
 * key and the icon both come from one shared provider, which either of them creates on first use.
 */
#include "data/DocumentModelHelper.h"

#include <limits>

#include "data/DocumentIconProvider.h"
#include "shared/text/NameParser.h"

const QString DocumentModelHelper::singleLineStartTag = QStringLiteral("<single-line>");
const QString DocumentModelHelper::singleLineEndTag = QStringLiteral("</single-line>");

DocumentIconProvider *DocumentModelHelper::m_documentIconProvider = nullptr;

void DocumentModelHelper::initDocumentIconProvider()
{
    // Shared by every view for the whole run, so never freed.
    if (!m_documentIconProvider)
        m_documentIconProvider = new DocumentIconProvider;
}

QString DocumentModelHelper::peopleLine(const QList<QStringList> &people)
{
    // Sums the name parts alone to reserve most of the space up front. "Smith" and "John" give 9,
    // while "Smith, John" takes 11, so the line may still grow.
    int length = 0;
    for (const QStringList &person : people) {
        for (const QString &part : person)
            length += part.size();
    }
    QString line;
    line.reserve(length);
    NameParser::formatNameList(&line, people, NameParser::LastFirstOutput, QStringLiteral("; "),
                               std::numeric_limits<int>::max());
    return line;
}

QString DocumentModelHelper::peopleLine(const Document::Pointer &document)
{
    QString authors
            = peopleLine(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField));
    // Editors are used only when the authors give no text at all.
    if (!authors.isEmpty())
        return authors;
    return peopleLine(document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField));
}

QString DocumentModelHelper::peopleSingleLine(const Document::Pointer &document)
{
    return singleLineStartTag + peopleLine(document) + singleLineEndTag;
}

// Every key is a string, so all rows compare alike. U+0000 sorts before any type name such as
// "image/png", and U+FFFE and U+FFFF sort after it, in that order.
QVariant DocumentModelHelper::dataSortRoleAttachment(const Document::Pointer &document)
{
    initDocumentIconProvider();
    const QString mimeType = m_documentIconProvider->documentMimeType(document);
    if (mimeType.isEmpty())
        return QString(QChar(0xFFFE));
    if (mimeType == QLatin1String("Unknown"))
        return QString(QChar(0xFFFF));
    if (mimeType == DocumentIconProvider::m_pdfFileMime)
        return QString(QChar(0x0000));
    return mimeType;
}

QIcon DocumentModelHelper::iconForDocument(const Document::Pointer &document)
{
    initDocumentIconProvider();
    return m_documentIconProvider->documentIcon(document);
}
