#pragma once

#include "data/Filter.h"

// The "all documents" entry under a group or the Trash: shows exactly what
// its parent holds and hands every request to it.
class NoOpFilter : public Filter
{
    Q_OBJECT

public:
    // Hangs itself under parent.
    NoOpFilter(const QString &label, Filter *parent);

    bool accepts(const Document::Pointer &document) const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    void accept(const QList<Document::Pointer> &documents) override;
    void stopAccepting(const QList<Document::Pointer> &documents) override;
};
