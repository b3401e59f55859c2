/*
 * Builds a checkable list of fields for one document type and writes the ticked ones back as that
 * type's extra fields. setDocumentType fills m_rows, data and flags present the rows to a view,
 * setData flips a row in memory, and save reads the rows again. Ticks reach FieldDescriptor only
 * in save, so changing the type before that discards them.
 */
#include "ui/preferences/FieldsListModel.h"

#include <QSet>

FieldsListModel::FieldsListModel(DocumentEnums::Type type, QObject *parent)
    : QAbstractListModel(parent)
    , m_type(type)
{
    setDocumentType(type);
}

// Core fields come first, in the order FieldDescriptor gives them, then the rest in enum order.
// The reset calls enclose the whole rebuild because views must drop their old indexes.
void FieldsListModel::setDocumentType(DocumentEnums::Type type)
{
    beginResetModel();
    m_type = type;
    m_rows.clear();
    QSet<int> placed;
    QSet<int> core;
    for (const FieldDescriptor &descriptor : FieldDescriptor::coreFieldsForType(type)) {
        core.insert(descriptor.field());
        // A field listed twice as core gets one row: A, B, A gives A, B.
        if (!placed.contains(descriptor.field())) {
            placed.insert(descriptor.field());
            m_rows.append({Qt::PartiallyChecked, FieldDescriptor(descriptor.field(), type)});
        }
    }
    QSet<int> extra;
    for (const FieldDescriptor &descriptor : FieldDescriptor::userFieldsForType(type))
        extra.insert(descriptor.field());
    for (int field = DocumentEnums::AdvisorField; field <= DocumentEnums::YearField; ++field) {
        if (core.contains(field) || placed.contains(field))
            continue;
        placed.insert(field);
        m_rows.append({extra.contains(field) ? Qt::Checked : Qt::Unchecked,
                       FieldDescriptor(DocumentEnums::Field(field), type)});
    }
    // Fields the web service's document model lacks are never offered.
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        // Going from the last row down keeps the remaining row numbers valid after a removal.
        if (!FieldDescriptor::fieldExistsInNewApi(m_rows.at(row).second.field()))
            m_rows.removeAt(row);
    }
    endResetModel();
}

int FieldsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FieldsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const auto &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return FieldDescriptor::fieldCaption(row.second.field(), m_type);
    case Qt::CheckStateRole:
        return int(row.first);
    case Qt::UserRole:
        return QVariant::fromValue(row.second.field());
    default:
        return QVariant();
    }
}

bool FieldsListModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    Qt::CheckState &state = m_rows[index.row()].first;
    if (state == Qt::PartiallyChecked)
        return false;
    // The new state comes from the stored one, not from the passed value: with the tristate flag a
    // view may ask for partially checked on an unchecked row.
    state = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags FieldsListModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate;
}

void FieldsListModel::save()
{
    QList<DocumentEnums::Field> fields;
    for (const auto &row : qAsConst(m_rows)) {
        // Partially checked rows are core fields and are not stored as extras.
        if (row.first == Qt::Checked)
            fields.append(row.second.field());
    }
    FieldDescriptor::setUserFieldsForType(m_type, fields);
}

#include "moc_FieldsListModel.cpp"
