#include "data/DocumentsModel.h"

#include "data/DataStore.h"
#include "data/Group.h"

namespace {

// Every field from the first up to the year is a column.
const int documentsModelColumnCount = DocumentEnums::LastField;

} // namespace

DocumentsModel::DocumentsModel(DataStore *store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataStore(store)
{
    if (!m_dataStore)
        return;
    for (Group *group : m_dataStore->groups()) {
        const auto documents = group->documents();
        for (const Document::Pointer &document : documents)
            m_documents.append(document);
        connectGroup(group);
    }
    for (const Document::Pointer &document : qAsConst(m_documents))
        follow(document);
    connect(m_dataStore, &DataStore::groupsAdded, this, &DocumentsModel::groupsAdded);
    connect(m_dataStore, &DataStore::groupsRemoved, this, &DocumentsModel::groupsRemoved);
}

DocumentsModel::~DocumentsModel()
{
    for (const Document::Pointer &document : qAsConst(m_documents))
        document->removeObserver(this);
}

QModelIndex DocumentsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_documents.size() || column < 0
        || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, m_documents.at(row).data());
}

int DocumentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_documents.size();
}

int DocumentsModel::columnCount(const QModelIndex &) const
{
    return documentsModelColumnCount;
}

QVariant DocumentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_documents.size())
        return QVariant();
    const Document::Pointer &document = m_documents.at(index.row());
    const auto field = static_cast<DocumentEnums::Field>(index.column());
    switch (role) {
    case DocumentRole:
        return QVariant::fromValue(document);
    case FieldRole:
        return QVariant::fromValue(field);
    case Qt::DisplayRole:
        return document->fieldValue<QString>(field);
    default:
        return QVariant();
    }
}

Document::Pointer DocumentsModel::document(const QModelIndex &index)
{
    const auto *model = qobject_cast<const DocumentsModel *>(index.model());
    if (model) {
        return index.row() >= 0 && index.row() < model->m_documents.size()
                ? model->m_documents.at(index.row())
                : Document::Pointer();
    }
    return index.data(DocumentRole).value<Document::Pointer>();
}

Document::Pointer DocumentsModel::documentFromUuid(const QString &uuid) const
{
    return m_documentsByUuid.value(uuid);
}

void DocumentsModel::documentAboutToBeModified(const Document::Pointer &document,
                                               DocumentEnums::Field field, const QVariant &value)
{
    // value is the uuid before the change.
    if (field == DocumentEnums::UuidField && m_documentsByUuid.value(value.toString()) == document)
        m_documentsByUuid.remove(value.toString());
}

void DocumentsModel::onDocumentModified(const Document::Pointer &document,
                                        DocumentEnums::Field field, const QVariant &)
{
    if (field == DocumentEnums::UuidField)
        m_documentsByUuid.insert(uuidOf(document), document);
    const int row = m_documents.indexOf(document);
    if (row >= 0 && field < documentsModelColumnCount)
        emit dataChanged(index(row, field), index(row, field));
}

void DocumentsModel::groupsAdded(QList<Group *> groups)
{
    for (Group *group : qAsConst(groups)) {
        connectGroup(group);
        const auto documents = group->documents();
        documentsAdded(QList<Document::Pointer>(documents.cbegin(), documents.cend()));
    }
}

void DocumentsModel::groupsRemoved(QList<Group *> groups)
{
    for (Group *group : qAsConst(groups)) {
        disconnect(group, nullptr, this, nullptr);
        const auto documents = group->documents();
        documentsRemoved(QList<Document::Pointer>(documents.cbegin(), documents.cend()));
    }
}

void DocumentsModel::documentsAdded(QList<Document::Pointer> newDocuments)
{
    if (newDocuments.isEmpty())
        return;
    const int first = m_documents.size();
    beginInsertRows(QModelIndex(), first, first + newDocuments.size() - 1);
    for (const Document::Pointer &document : qAsConst(newDocuments)) {
        m_documents.append(document);
        follow(document);
    }
    endInsertRows();
}

void DocumentsModel::documentsRemoved(QList<Document::Pointer> removedDocuments)
{
    for (const Document::Pointer &document : qAsConst(removedDocuments)) {
        const int row = m_documents.indexOf(document);
        if (row < 0)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_documents.removeAt(row);
        endRemoveRows();
        const QString uuid = uuidOf(document);
        if (m_documentsByUuid.value(uuid) == document)
            m_documentsByUuid.remove(uuid);
        if (!m_documents.contains(document))
            document->removeObserver(this);
    }
}

void DocumentsModel::connectGroup(Group *group)
{
    connect(group, &Filter::documentsAdded, this, &DocumentsModel::documentsAdded);
    connect(group, &Filter::documentsRemoved, this, &DocumentsModel::documentsRemoved);
}

void DocumentsModel::follow(const Document::Pointer &document)
{
    document->addObserver(this);
    m_documentsByUuid.insert(uuidOf(document), document);
}

QString DocumentsModel::uuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}
