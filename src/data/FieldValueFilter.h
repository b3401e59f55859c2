#pragma once

#include "data/Filter.h"

// A filter on one field: it accepts documents whose field holds the accept
// value, sets that value on documents dropped on it and the stop value on
// documents taken out of it.
class FieldValueFilter : public Filter
{
    Q_OBJECT

public:
    FieldValueFilter(DocumentEnums::Field field, const QVariant &acceptValue,
                     const QVariant &stopValue, const QString &name, QObject *parent);

    bool accepts(const Document::Pointer &document) const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    void accept(const QList<Document::Pointer> &documents) override;
    void stopAccepting(const QList<Document::Pointer> &documents) override;

    DocumentEnums::Field field() const { return m_field; }

private:
    DocumentEnums::Field m_field;
    QVariant m_acceptValue;
    QVariant m_stopValue;
};
