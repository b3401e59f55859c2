/*
 * Remembers the table's horizontal header in init() and later paints sections through that
 * header's own style. Until init() has run, painting does nothing.
 */
#include "entryView/EntryHeaderDelegate.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

EntryHeaderDelegate::~EntryHeaderDelegate() = default;

void EntryHeaderDelegate::init(QWidget *parent, QTableView *view)
{
    // Set before onInit(), so a subclass can already use header() there.
    m_header = view->horizontalHeader();
    onInit(parent, view);
}

void EntryHeaderDelegate::paintDefault(QPainter *painter, const QStyleOptionHeader &option,
                                       const QString &styleClass)
{
    if (!m_header)
        return;
    // Class-specific style-sheet rules apply only after a new polish.
    if (m_header->property("class").toString() != styleClass) {
        // The class stays on the header afterwards, so sections that alternate between two classes
        // repolish at each switch.
        m_header->setProperty("class", styleClass);
        m_header->style()->unpolish(m_header);
        m_header->style()->polish(m_header);
    }
    m_header->style()->drawControl(QStyle::CE_Header, &option, painter, m_header);
}

void EntryHeaderDelegate::paintDefaultBackground(QPainter *painter,
                                                 const QStyleOptionHeader &option,
                                                 const QString &styleClass)
{
    // Clearing the text in a copy leaves the caller's option whole for drawing a title on top.
    QStyleOptionHeader copy(option);
    copy.text.clear();
    paintDefault(painter, copy, styleClass);
}
