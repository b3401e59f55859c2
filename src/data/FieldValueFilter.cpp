#include "data/FieldValueFilter.h"

#include "data/FieldValues.h"

FieldValueFilter::FieldValueFilter(DocumentEnums::Field field, const QVariant &acceptValue,
                                   const QVariant &stopValue, const QString &name, QObject *parent)
    : Filter(name, parent)
    , m_field(field)
    , m_acceptValue(acceptValue)
    , m_stopValue(stopValue)
{ }

bool FieldValueFilter::accepts(const Document::Pointer &document) const
{
    if (parentFilter() && !parentAccepts(document))
        return false;
    return Corvanta::valueEquals(document->fieldValue<QVariant>(m_field), m_acceptValue);
}

bool FieldValueFilter::canAddDocuments() const
{
    return true;
}

int FieldValueFilter::documentRemovalType() const
{
    return 1;
}

void FieldValueFilter::accept(const QList<Document::Pointer> &documents)
{
    const CountBatchScope batch;
    if (parentFilter())
        parentFilter()->accept(documents);
    for (const Document::Pointer &document : documents)
        document->setFieldValue(m_field, m_acceptValue);
}

void FieldValueFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    const CountBatchScope batch;
    for (const Document::Pointer &document : documents)
        document->setFieldValue(m_field, m_stopValue);
}

#include "moc_FieldValueFilter.cpp"
