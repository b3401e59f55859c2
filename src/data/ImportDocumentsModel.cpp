#include "data/ImportDocumentsModel.h"

#include "data/QueuedObserverHandOver.h"

ImportDocumentsModel::ImportDocumentsModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    setThreadHandOver(m_handOver.data());
}

ImportDocumentsModel::~ImportDocumentsModel()
{
    setDocuments({});
    delete m_importByDefaultFilter;
}

void ImportDocumentsModel::setDocuments(const QList<Document::Pointer> &documents)
{
    beginResetModel();
    for (const Entry &entry : qAsConst(m_entries))
        unobserveDocument(entry.document.data());
    m_entries.clear();
    m_selectionHistory.clear();
    m_documentsToImportCount = 0;
    for (const Document::Pointer &document : documents) {
        observeDocument(document.data());
        Entry entry;
        entry.document = document;
        entry.status = m_importByDefaultFilter && m_importByDefaultFilter->importByDefault(document)
                ? ToImport
                : DoNotImport;
        if (entry.status == ToImport)
            ++m_documentsToImportCount;
        m_entries.append(entry);
    }
    endResetModel();
    emit countChanged(m_documentsToImportCount);
}

QList<Document::Pointer> ImportDocumentsModel::documents() const
{
    QList<Document::Pointer> result;
    for (const Entry &entry : m_entries)
        result.append(entry.document);
    return result;
}

QList<Document::Pointer> ImportDocumentsModel::documentsToImport() const
{
    QList<Document::Pointer> result;
    for (const Entry &entry : m_entries) {
        if (entry.status == ToImport)
            result.append(entry.document);
    }
    return result;
}

QList<int> ImportDocumentsModel::documentsToImportIndexes() const
{
    QList<int> rows;
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).status == ToImport)
            rows.append(row);
    }
    return rows;
}

void ImportDocumentsModel::setTopNDocumentsToImport(int n)
{
    for (int row = 0; row < qMin(n, m_entries.size()); ++row)
        m_entries[row].status = ToImport;
}

void ImportDocumentsModel::markAsImported()
{
    for (Entry &entry : m_entries) {
        if (entry.status == ToImport)
            entry.status = Imported;
    }
}

void ImportDocumentsModel::setImportByDefaultFilter(ImportByDefaultFilter *filter)
{
    if (filter == m_importByDefaultFilter)
        return;
    delete m_importByDefaultFilter;
    m_importByDefaultFilter = filter;
}

int ImportDocumentsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no row has children.
    return parent.isValid() ? 0 : m_entries.size();
}

int ImportDocumentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ImportDocumentsModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_entries.size() || index.column() != 0)
        return QVariant();
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QVariant::fromValue(entry.document);
    case Qt::CheckStateRole:
        switch (entry.status) {
        case ToImport:
            return Qt::Checked;
        case Imported:
            return Qt::PartiallyChecked;
        case DoNotImport:
            return Qt::Unchecked;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant ImportDocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DisplayRole && section == 0)
        return QStringLiteral("Documents");
    return QVariant();
}

Qt::ItemFlags ImportDocumentsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

void ImportDocumentsModel::onDocumentModified(const Document::Pointer &document,
                                              DocumentEnums::Field, const QVariant &)
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).document == document)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void ImportDocumentsModel::toggleImport(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= m_entries.size())
        return;
    Entry &entry = m_entries[row];
    if (entry.status == ToImport) {
        entry.status = DoNotImport;
        m_selectionHistory.append(-(row + 1));
    } else if (entry.status == DoNotImport) {
        entry.status = ToImport;
        m_selectionHistory.append(row + 1);
    } else {
        return;
    }
    emit dataChanged(index, index);
}

void ImportDocumentsModel::setAllNotImported(ImportStatus status)
{
    for (Entry &entry : m_entries) {
        if (entry.status != Imported)
            entry.status = status;
    }
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(m_entries.size() - 1, columnCount() - 1));
}

void ImportDocumentsModel::importAll()
{
    setAllNotImported(ToImport);
}

void ImportDocumentsModel::importNone()
{
    setAllNotImported(DoNotImport);
}

#include "moc_ImportDocumentsModel.cpp"
