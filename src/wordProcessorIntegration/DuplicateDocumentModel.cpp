/*
 * Sorts the given pairs once and serves them as a flat table of two columns, together with the
 * column chosen in each row. The constructor fixes the rows and a first choice; after that only
 * the choices change, through setSelectedColumn(). Cells hand out text just where a document is
 * missing, so a view reads the documents themselves through document().
 * citedDocumentToDeduplicatedDocument() turns the final choices into a replacement map.
 */
#include "DuplicateDocumentModel.h"

#include <QMultiMap>

DuplicateDocumentModel::DuplicateDocumentModel(const QList<DuplicateDocumentPair> &pairs,
                                               const QString &importedHeader,
                                               const QString &existingHeader, QObject *parent)
    : QAbstractItemModel(parent)
    , m_importedHeader(importedHeader)
    , m_existingHeader(existingHeader)
{
    // Most similar first; among equal similarities the later pair comes first,
    // as a multi-map hands back equal keys newest first.
    QMultiMap<float, DuplicateDocumentPair> ordered;
    // The map sorts upwards, so the key is the distance from 1: similarity 0.9 gets about 0.1 and
    // lands before 0.3, which gets about 0.7.
    for (const DuplicateDocumentPair &pair : pairs)
        ordered.insert(1.0f - pair.similarity, pair);
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it)
        m_pairs.append(it.value());

    // A missing document rules out its column before the similarity counts. With both present, 0.9
    // preselects the library document, while exactly 0.8 keeps the cited one.
    for (int row = 0; row < m_pairs.size(); ++row) {
        const DuplicateDocumentPair &pair = m_pairs.at(row);
        int column = IMPORTED_COLUMN;
        if (!pair.existingDocument)
            column = IMPORTED_COLUMN;
        else if (!pair.importedDocument)
            column = EXISTING_COLUMN;
        else if (pair.similarity > SIMILARITY_THRESHOLD)
            column = EXISTING_COLUMN;
        m_selectedColumns.insert(row, column);
    }
}

QModelIndex DuplicateDocumentModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_pairs.size() || column < 0 || column > 1)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DuplicateDocumentModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int DuplicateDocumentModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children; answering the full count under a valid parent would make the table
    // look endlessly nested.
    return parent.isValid() ? 0 : m_pairs.size();
}

int DuplicateDocumentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant DuplicateDocumentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    if (document(index.row(), index.column()))
        return QVariant();
    return QStringLiteral("<font color=\"#005500\"><i>%1</i></font>")
            .arg(tr("No similar documents found"));
}

QVariant DuplicateDocumentModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == IMPORTED_COLUMN)
        return m_importedHeader;
    if (section == EXISTING_COLUMN)
        return m_existingHeader;
    return QVariant();
}

Document::Pointer DuplicateDocumentModel::document(int row, int column) const
{
    if (row < 0 || row >= m_pairs.size())
        return Document::Pointer();
    const DuplicateDocumentPair &pair = m_pairs.at(row);
    return column == EXISTING_COLUMN ? pair.existingDocument : pair.importedDocument;
}

int DuplicateDocumentModel::selectedColumn(int row) const
{
    return m_selectedColumns.value(row, IMPORTED_COLUMN);
}

void DuplicateDocumentModel::setSelectedColumn(int row, int column)
{
    // Emits no dataChanged(), so the caller has to update whatever displays the choice.
    m_selectedColumns.insert(row, column);
}

QHash<Document::Pointer, Document::Pointer>
DuplicateDocumentModel::citedDocumentToDeduplicatedDocument() const
{
    // Rows that keep the cited document are left out. QHash::insert() replaces, so a cited
    // document found in two chosen rows ends up with the later row's partner.
    QHash<Document::Pointer, Document::Pointer> choice;
    for (int row = 0; row < m_pairs.size(); ++row) {
        if (selectedColumn(row) == EXISTING_COLUMN)
            choice.insert(m_pairs.at(row).importedDocument, m_pairs.at(row).existingDocument);
    }
    return choice;
}

#include "moc_DuplicateDocumentModel.cpp"
