#pragma once

#include <QSize>

#include "data/Filter.h"

// The duplicates node of a group's filter tree; it stands for the
// duplicates view and holds no documents itself.
class DeduplicationFilter : public Filter
{
    Q_OBJECT

public:
    explicit DeduplicationFilter(QObject *parent);
    ~DeduplicationFilter() override;

    bool accepts(const Document::Pointer &document) const override;
    int count() const override;
    bool canSelect() const override;
    QVariant data(int role) const override;

    QSize sizeHint() const { return m_sizeHint; }
    void setSizeHint(const QSize &sizeHint) { m_sizeHint = sizeHint; }

private:
    QSize m_sizeHint;
};
