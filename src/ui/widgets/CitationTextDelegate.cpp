#include "ui/widgets/CitationTextDelegate.h"

QString CitationTextDelegate::richTextForIndex(const QModelIndex &index) const
{
    QString text = RichTextDelegate::richTextForIndex(index);
    text.replace(QLatin1String("citation-number"), QString::number(index.row() + 1));
    return text;
}

#include "moc_CitationTextDelegate.cpp"
