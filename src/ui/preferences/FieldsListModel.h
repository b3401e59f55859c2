#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPair>

#include "data/DocumentEnums.h"
#include "data/FieldDescriptor.h"

// One document type's fields with their check states: the type's core
// fields partially checked (always shown, not toggled), then the optional
// fields, checked when the type shows them as extra fields.
class FieldsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FieldsListModel(DocumentEnums::Type type, QObject *parent = nullptr);

    void setDocumentType(DocumentEnums::Type type);
    DocumentEnums::Type type() const { return m_type; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Toggles an optional field whatever the value; core fields stay.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Stores the checked fields, in row order, as the type's extra fields.
    void save();

private:
    DocumentEnums::Type m_type;
    QList<QPair<Qt::CheckState, FieldDescriptor>> m_rows;
};
