/*
 * Presents the abbreviation store as an editable table and turns edits into store calls. Rows come
 * from the store's current filter and columns from its lists, shifted by one because column 0
 * holds the publication name. Changes to the set of rows or columns are wrapped in a model reset,
 * while changes to texts only emit dataChanged. An edit is recorded in the event log, if there is
 * one, before the store takes it.
 */
#include "citationFormat/AbbreviationsModel.h"

#include <QMimeData>

#include "localData/AbbreviationsEventUtils.h"

AbbreviationsModel::AbbreviationsModel(AbbreviationsStore *store, EventLog *eventLog,
                                       QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_eventLog(eventLog)
{
    // Loaded up front, so that columnCount() has the lists to count from the first call.
    m_store->loadAllLists();
}

int AbbreviationsModel::rowCount(const QModelIndex &) const
{
    return m_store->publicationCount();
}

int AbbreviationsModel::columnCount(const QModelIndex &) const
{
    return m_store->listNames().size() + 1;
}

QVariant AbbreviationsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QString publication = m_store->publicationFromPosition(index.row());
    if (index.column() == 0)
        return publication;
    const QString list = listNameFromColumn(index.column());
    // The editor opens on the entry as stored; the table shows it as
    // citations will use it.
    return role == Qt::EditRole ? m_store->rawAbbreviation(publication, list)
                                : m_store->abbreviation(publication, list);
}

bool AbbreviationsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The publication column names no list to store an entry in.
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0)
        return false;
    const QString list = listNameFromColumn(index.column());
    const QString publication = m_store->publicationFromPosition(index.row());
    const QString text = value.toString();
    // Read before setUserEdit() replaces it; the event gets the earlier text in the form shown,
    // not as stored.
    const QString old = m_store->abbreviation(publication, list);
    if (m_eventLog)
        AbbreviationsEventUtils::recordAbbreviationChanged(m_eventLog, publication, old, text,
                                                           list);
    m_store->setUserEdit(publication, text, list);
    emit dataChanged(index, index, {});
    return true;
}

QVariant AbbreviationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Journal Name");
    const QString list = listNameFromColumn(section);
    return list.isNull() ? QVariant() : QVariant(list);
}

Qt::ItemFlags AbbreviationsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() >= 1)
        result |= Qt::ItemIsEditable;
    return result;
}

// The first index alone supplies the text, in its displayed form; the caller takes ownership of
// the result.
QMimeData *AbbreviationsModel::mimeData(const QModelIndexList &indexes) const
{
    auto *mime = new QMimeData;
    if (!indexes.isEmpty())
        mime->setText(data(indexes.first(), Qt::DisplayRole).toString());
    return mime;
}

void AbbreviationsModel::setIncludePeriods(bool includePeriods)
{
    m_store->setIncludePeriods(includePeriods);
    resetAll();
}

// Refreshes the cells without a model reset, so views keep their selection. With no rows there is
// no last cell to name, and nothing is sent.
void AbbreviationsModel::resetAll()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {});
}

void AbbreviationsModel::setFilter(AbbreviationsStore::Filter filter)
{
    beginResetModel();
    m_store->setFilter(filter);
    endResetModel();
}

void AbbreviationsModel::setPublicationList(PublicationList *publications)
{
    beginResetModel();
    m_store->setPublicationList(publications);
    endResetModel();
}

bool AbbreviationsModel::createList(const QString &name)
{
    // The reset runs even if no list is created: it has to begin before the store changes, and the
    // outcome is known only afterwards.
    beginResetModel();
    const bool created = m_store->createNewList(name);
    endResetModel();
    return created;
}

bool AbbreviationsModel::deleteList(const QString &name)
{
    beginResetModel();
    const bool deleted = m_store->deleteList(name);
    endResetModel();
    return deleted;
}

// Column 1 is list 0. Column 0 and columns past the end give a null string, as value() does for an
// index out of range.
QString AbbreviationsModel::listNameFromColumn(int column) const
{
    return m_store->listNames().value(column - 1);
}

#include "moc_AbbreviationsModel.cpp"
