/*
 * Paints a grip image and separator lines side by side, and derives the handle's width from the
 * same parts.
 */
#include "ui/chrome/FooterDividerHandle.h"

#include <QPainter>
#include <QPixmap>

#include "ui/chrome/StatusBar.h"
#include "ui/chrome/WindowChromeResources.h"

QString FooterDividerHandle::m_dragHandleResource
        = QStringLiteral(":/icons/misc/actions/drag-handle.png");

static QPixmap footerDividerGrip()
{
    initWindowChromeResources();
    return QPixmap(FooterDividerHandle::m_dragHandleResource);
}

FooterDividerHandle::FooterDividerHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{ }

int FooterDividerHandle::handleWidth()
{
    // A grip 8 pixels wide with separator lines of 2 gives 8 + 2 + 3 = 13.
    return footerDividerGrip().width() + StatusBar::separatorLinesWidth() + 3;
}

void FooterDividerHandle::setHandleVisible(bool visible)
{
    m_handleVisible = visible;
    update();
}

void FooterDividerHandle::paintEvent(QPaintEvent *)
{
    // Only the painting stops: the widget is not hidden, so it keeps its place in the splitter.
    if (!m_handleVisible)
        return;
    const QPixmap grip = footerDividerGrip();
    QPainter painter(this);
    // Centred vertically, then one pixel lower: a height of 20 and a grip of 10 give y = 6.
    painter.drawPixmap(0, (height() - grip.height()) / 2 + 1, grip);
    // The gap of 3 must match the one in handleWidth(), or the lines no longer fit the handle.
    StatusBar::paintSeparatorLines(&painter, grip.width() + 3);
}

#include "moc_FooterDividerHandle.cpp"
