#pragma once

#include "data/FieldValueFilter.h"

// The documents that came from one import source; shown only while it has
// any.
class ImporterFilter : public FieldValueFilter
{
    Q_OBJECT

public:
    ImporterFilter(const QString &label, const QString &toolTip, const QIcon &icon,
                   DocumentEnums::Importer importer, QObject *parent);

    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    // Removes the documents from the group.
    void stopAccepting(const QList<Document::Pointer> &documents) override;
};
