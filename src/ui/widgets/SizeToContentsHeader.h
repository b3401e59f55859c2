#pragma once

#include <QHeaderView>
#include <QStyleOptionViewItem>

class StyledItemDelegate;

// A vertical header that sizes each row by a delegate's size hint for one
// column at a given width, plus a margin.
class SizeToContentsHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit SizeToContentsHeader(QWidget *parent = nullptr);

    // Must be set before rows are sized; not owned.
    void setSizeHintDelegate(StyledItemDelegate *delegate) { m_sizeHintDelegate = delegate; }
    void setSizeHintOption(const QStyleOptionViewItem &option) { m_sizeHintOption = option; }
    void setSizeHintWidth(int width) { m_sizeHintWidth = width; }
    void setSizeHintColumn(int column) { m_sizeHintColumn = column; }
    void setSizeHintMargin(int margin) { m_sizeHintMargin = margin; }

    void resizeRowsToContents();

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    int m_sizeHintColumn = 0;
    int m_sizeHintWidth = 0;
    int m_sizeHintMargin = 0;
    StyledItemDelegate *m_sizeHintDelegate = nullptr;
    QStyleOptionViewItem m_sizeHintOption;
};
