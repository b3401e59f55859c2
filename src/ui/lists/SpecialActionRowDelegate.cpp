/*
 * Paints a table row through a delegate that draws either its text or a throbber in one column,
 * depending on a flag. The throbber's time line asks for repaints of just that cell, and paint()
 * then draws the current frame.
 */
#include "ui/lists/SpecialActionRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTableView>
#include <QTimeLine>

#include "ui/widgets/Throbber.h"

SpecialActionRowDelegate::SpecialActionRowDelegate(QObject *parent)
    : StyledItemDelegate(parent)
    , m_throbber(new Throbber(this))
{
    setText(tr("Click here"));
    QTextOption option = m_text.textOption();
    option.setWrapMode(QTextOption::WordWrap);
    m_text.setTextOption(option);
    m_throbber->setFixedSize(QSize());
    // Queued, so the repaint is requested from the event loop and not from inside the time line's
    // own tick.
    connect(m_throbber->timeLine(), &QTimeLine::valueChanged, this,
            &SpecialActionRowDelegate::onThrobberAnimation, Qt::QueuedConnection);
}

void SpecialActionRowDelegate::setText(const QString &html)
{
    m_text = FormattedText::fromHtml(html);
    m_text.setIndentation(0, 0);
    m_text.setMaxLines(1);
}

void SpecialActionRowDelegate::setOnRow(QTableView *view, int row)
{
    m_view = view;
    m_row = row;
    view->setItemDelegateForRow(row, this);
}

void SpecialActionRowDelegate::clearFromCurrentRow()
{
    if (m_row >= 0 && m_view)
        m_view->setItemDelegateForRow(m_row, m_view->itemDelegate());
    m_view = nullptr;
    m_row = 0;
}

void SpecialActionRowDelegate::showThrobber()
{
    m_showThrobber = true;
    m_throbber->start();
}

void SpecialActionRowDelegate::hideThrobber()
{
    m_showThrobber = false;
    m_throbber->stop();
}

void SpecialActionRowDelegate::onThrobberAnimation()
{
    if (m_row >= 0 && m_view && m_view->model())
        m_view->update(m_view->model()->index(m_row, m_column));
}

void SpecialActionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The background is drawn for each cell, the content only in m_column.
    drawBackground(painter, option, index);
    if (index.column() != m_column)
        return;

    const QRect cell = option.rect;
    const qreal textWidth = m_text.maximumWidth();
    const int fontHeight = QFontMetrics(painter->font()).height();
    const int cellWidth = cell.right() - cell.left() + 1;
    int left = cell.left();
    // A 120 wide text in a 200 wide cell moves right by 40. Text that does not fit starts at the
    // left edge and is elided below.
    if (textWidth < cellWidth)
        left += int((cellWidth - textWidth) / 2);
    // QRect::bottom() is top + height - 1, hence the + 1: a 30 high cell at 0 with font height 14
    // gives (29 - 14 - 0 + 1) / 2 = 8.
    const int top = cell.top() + (cell.bottom() - fontHeight - cell.top() + 1) / 2;

    if (m_showThrobber) {
        m_throbber->draw(painter, QRect(left + int(textWidth / 2), top, 16, 16), QColor());
        return;
    }
    const QRectF box(QPointF(left, top), QPointF(cell.right(), cell.bottom()));
    m_text.elidedText(painter->font(), box.size(), Qt::ElideRight).draw(painter, box, true);
}

#include "moc_SpecialActionRowDelegate.cpp"
