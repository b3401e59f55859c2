#pragma once

#include <QSize>

#include "data/Filter.h"

// Empty space between sections of the side bar; it cannot be selected.
class SpacerEntry : public Filter
{
    Q_OBJECT

public:
    explicit SpacerEntry(QObject *parent);

    bool accepts(const Document::Pointer &document) const override;
    bool canSelect() const override;
    // The size hint for Qt::SizeHintRole.
    QVariant data(int role) const override;
    int count() const override;

    void setSizeHint(const QSize &size) { m_sizeHint = size; }
    QSize sizeHint() const { return m_sizeHint; }

private:
    QSize m_sizeHint {-1, -1};
};
