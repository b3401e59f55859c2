#pragma once

#include "ui/widgets/RichTextDelegate.h"

// Formatted citations of a numbered style: the "citation-number" placeholder
// of a row shows the row's number, counting from 1.
class CitationTextDelegate : public RichTextDelegate
{
    Q_OBJECT

public:
    using RichTextDelegate::RichTextDelegate;

protected:
    QString richTextForIndex(const QModelIndex &index) const override;
};
