#pragma once

#include "data/Filter.h"

// The documents of a group that are in no folder ("Unsorted"); published
// documents and those from CiteULike have entries of their own.
class UngroupedFilter : public Filter
{
    Q_OBJECT

public:
    explicit UngroupedFilter(QObject *parent);

    bool accepts(const Document::Pointer &document) const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    // Makes the documents normal and takes them out of every folder.
    void accept(const QList<Document::Pointer> &documents) override;
    // Removes the documents from the group.
    void stopAccepting(const QList<Document::Pointer> &documents) override;
};
