#include "citationFormat/CitationsDocumentsModel.h"

#include <QTextDocument>

#include "citationFormat/CslStyles.h"
#include "shared/text/SafeTextDocument.h"

namespace {

const QString plainTextFormat = QStringLiteral("text/plain");
const QString htmlFormat = QStringLiteral("text/html");
const QString uriListFormat = QStringLiteral("text/uri-list");
const QString citationNumberMarker = QStringLiteral("citation-number");

} // namespace

CitationsDocumentsModel::CitationsDocumentsModel(DataStore *store, QObject *parent)
    : DocumentsModel(store, parent)
{
    connect(CslStyles::instance().data(), &CslStyles::styleChanged, this,
            &CitationsDocumentsModel::updateStyle, Qt::QueuedConnection);
}

int CitationsDocumentsModel::citationColumn() const
{
    return columnForField(DocumentEnums::CitationField);
}

QVariant CitationsDocumentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == citationColumn()) {
        const Document::Pointer document = DocumentsModel::document(index);
        if (!document)
            return QVariant();
        const QString citation = document->fieldValue<QString>(DocumentEnums::CitationField);
        if (!citation.isEmpty())
            return citation;
        // The row shows the citation once the registry has stored it.
        CslStyles::instance()->applyStyle(document);
        return QString();
    }
    return DocumentsModel::data(index, role);
}

QStringList CitationsDocumentsModel::mimeTypes() const
{
    return QStringList {plainTextFormat, htmlFormat, uriListFormat} + DocumentsModel::mimeTypes();
}

QVariant CitationsDocumentsModel::createMimeData(const QString &format,
                                                 const QList<Document::Pointer> &documents) const
{
    if (format != plainTextFormat && format != htmlFormat)
        return DocumentsModel::createMimeData(format, documents);

    CslStyles::applyStyleAndwait(documents);
    QString text;
    for (const Document::Pointer &document : documents)
        text += document->fieldValue<QString>(DocumentEnums::CitationField);

    // Each document's entry was formatted alone: its number is a marker
    // that becomes its place among the dragged documents.
    const QStringList pieces = text.split(citationNumberMarker);
    text = pieces.first();
    for (int i = 1; i < pieces.size(); ++i)
        text += QString::number(i) + pieces.at(i);

    if (format == htmlFormat)
        return convertUnicodeToXmlEntities(text);
    SafeTextDocument html;
    html.setBoundedHtml(text);
    return html.toPlainText();
}

QString CitationsDocumentsModel::convertUnicodeToXmlEntities(const QString &text)
{
    QString converted;
    converted.reserve(text.size());
    for (const QChar unit : text) {
        if (unit.unicode() >= 127)
            converted += QStringLiteral("&#%1;").arg(unit.unicode());
        else
            converted += unit;
    }
    return converted;
}

void CitationsDocumentsModel::updateStyle()
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const Document::Pointer document = DocumentsModel::document(index(row, 0));
        if (document)
            document->setFieldValue(DocumentEnums::CitationField, QString());
    }
    const int column = citationColumn();
    if (rows > 0 && column >= 0)
        emit dataChanged(index(0, column), index(rows - 1, column), {});
}

#include "moc_CitationsDocumentsModel.cpp"
