#include "ui/widgets/StyledItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QTreeView>

#include "libCorvanta/ProxyStyle.h"
#include "libCorvanta/TableView.h"
#include "shared/system/Platform.h"
#include "shared/text/ShownText.h"

namespace {

// The style that really draws: the base of the program's proxy style, and
// the base of a plain proxy style under it.
QStyle *baseStyleForOption(const QStyleOptionViewItem &option)
{
    QStyle *base = Corvanta::ProxyStyle::baseForStyle(StyledItemDelegate::styleForOption(option));
    if (auto *proxy = qobject_cast<QProxyStyle *>(base))
        base = proxy->baseStyle();
    return base;
}

bool isStyle(const QStyle *style, const char *className)
{
    return style && qstrcmp(style->metaObject()->className(), className) == 0;
}

} // namespace

StyledItemDelegate::StyledItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        m_smallFont = QApplication::font();
        m_smallFont.setPointSizeF(m_smallFont.pointSizeF() - 1);
        m_useSmallFont = true;
    }
}

void StyledItemDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = ShownText::bounded(option->text);
    if (m_useSmallFont)
        option->font = m_smallFont;
    if (index.data(GroupChildRole).toBool())
        option->font.setPointSize(11);
}

void StyledItemDelegate::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    if (!m_drawBackground)
        return;
    QStyle *style = styleForOption(option);
    const QWidget *widget = option.widget;
    if (isStyle(baseStyleForOption(option), "QWindowsVistaStyle") && widget) {
        // That style draws item backgrounds like a tree's only for a tree.
        static QTreeView *treeView = new QTreeView;
        widget = treeView;
    }
    if (!widget)
        return;
    QStyleOptionViewItem copy(option);
    updateOptionForWholeRowSelection(&copy, option.widget, option.index);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &copy, painter, widget);
}

QBrush StyledItemDelegate::highlightedText(const QStyleOptionViewItem &option)
{
    const QStyle *base = baseStyleForOption(option);
    if (isStyle(base, "QWindowsVistaStyle")
        || (isStyle(base, "QWindowsXPStyle") && !(option.state & QStyle::State_Active)))
        return option.palette.brush(QPalette::Active, QPalette::Text);
    return option.palette.brush(QPalette::HighlightedText);
}

QStyle *StyledItemDelegate::styleForOption(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

const QWidget *StyledItemDelegate::widgetForOption(const QStyleOptionViewItem &option)
{
    return option.widget;
}

void StyledItemDelegate::updateOptionForWholeRowSelection(QStyleOptionViewItem *option,
                                                          const QWidget *widget,
                                                          const QModelIndex &index)
{
    const auto *view = qobject_cast<const Corvanta::TableView *>(widget);
    if (!view || view->selectionBehavior() != QAbstractItemView::SelectRows)
        return;
    if (index.row() == view->hoveredIndex().row())
        option->state |= QStyle::State_MouseOver;
    const int columns = index.model() ? index.model()->columnCount(index.parent()) : 0;
    if (columns == 1)
        option->viewItemPosition = QStyleOptionViewItem::OnlyOne;
    else if (index.column() == 0)
        option->viewItemPosition = QStyleOptionViewItem::Beginning;
    else if (index.column() < columns - 1)
        option->viewItemPosition = QStyleOptionViewItem::Middle;
    else
        option->viewItemPosition = QStyleOptionViewItem::End;
}

#include "moc_StyledItemDelegate.cpp"
