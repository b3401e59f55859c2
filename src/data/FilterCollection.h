#pragma once

#include "data/Filter.h"

class TemplateFilter;

// The plain node above the groups; it holds no documents and shows no count.
class FilterCollection : public Filter
{
    Q_OBJECT

public:
    // With the flag, a "Create Group..." entry hangs under the collection.
    explicit FilterCollection(bool withCreateGroupEntry, QObject *parent = nullptr);

    bool accepts(const Document::Pointer &document) const override;
    int documentRemovalType() const override;
    bool canAddDocuments() const override;
    void accept(const QList<Document::Pointer> &documents) override;
    int count() const override;
    bool canRename() const override;
    bool canRemove() const override;

    TemplateFilter *createCollectionFilter() const;

private:
    TemplateFilter *m_createCollectionFilter = nullptr;
};
