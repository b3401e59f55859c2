#include "ui/widgets/SizeToContentsHeader.h"

#include "ui/widgets/StyledItemDelegate.h"

SizeToContentsHeader::SizeToContentsHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{ }

QSize SizeToContentsHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model() || !m_sizeHintDelegate)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QModelIndex index = model()->index(logicalIndex, m_sizeHintColumn);
    QStyleOptionViewItem option(m_sizeHintOption);
    m_sizeHintDelegate->initStyleOption(&option, index);
    option.rect = QRect(0, 0, m_sizeHintWidth, 1);
    const QSize size = m_sizeHintDelegate->sizeHint(option, index);
    return QSize(size.width(), size.height() + m_sizeHintMargin);
}

void SizeToContentsHeader::resizeRowsToContents()
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    for (int row = 0; row < rows; ++row)
        resizeSection(row, sectionSizeFromContents(row).height());
}

#include "moc_SizeToContentsHeader.cpp"
