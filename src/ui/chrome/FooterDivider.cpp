/*
 * A splitter that uses FooterDividerHandle for its handles and takes its handle width from there,
 * so the layout reserves just the room the handle paints in.
 */
#include "ui/chrome/FooterDivider.h"

#include "ui/chrome/FooterDividerHandle.h"

FooterDivider::FooterDivider(QWidget *parent)
    : QSplitter(parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(FooterDividerHandle::handleWidth());
}

QSize FooterDivider::sizeHint() const
{
    return QSize(16777215, 1);
}

int FooterDivider::handleWidth()
{
    return FooterDividerHandle::handleWidth();
}

void FooterDivider::setHandleVisible(bool visible)
{
    // QSplitter keeps handle 0 hidden, so handle 1 is the one between the first two widgets. With
    // fewer than two widgets there is none, and the call does nothing.
    if (auto *between = qobject_cast<FooterDividerHandle *>(handle(1)))
        between->setHandleVisible(visible);
}

QSplitterHandle *FooterDivider::createHandle()
{
    return new FooterDividerHandle(orientation(), this);
}

#include "moc_FooterDivider.cpp"
