/*
 * Lays buttons out in a row before an expanding spacer and paints the separator lines itself.
 * setButtons() keeps m_buttons in step with the layout, and paintEvent() takes the line positions
 * from the buttons' current geometry.
 */
#include "ui/chrome/PushStatusbarButtonContainer.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/chrome/PushStatusbarButton.h"
#include "ui/chrome/StatusBar.h"
#include "ui/widgets/SpacerWidget.h"

PushStatusbarButtonContainer::PushStatusbarButtonContainer(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(1);
    m_spacer = new SpacerWidget(QSizePolicy::Expanding, this);
    m_layout->addWidget(m_spacer);
    updateMargins();
}

void PushStatusbarButtonContainer::updateMargins()
{
    // The 2 pixels on the left leave room for the line painted at x - 1 of the first button.
    m_layout->setContentsMargins(m_drawLineLeftFirstButton ? 2 : 0, 0, 2, 0);
}

void PushStatusbarButtonContainer::setDrawLineLeftFirstButton(bool draw)
{
    m_drawLineLeftFirstButton = draw;
    updateMargins();
    update();
}

void PushStatusbarButtonContainer::setButtons(const QList<PushStatusbarButton *> &buttons)
{
    // removeWidget() only takes a button out of the layout; it stays alive and keeps its parent.
    for (PushStatusbarButton *old : qAsConst(m_buttons))
        m_layout->removeWidget(old);
    m_buttons = buttons;
    // Inserting at the spacer's index keeps the list order and the spacer last.
    for (PushStatusbarButton *button : buttons)
        m_layout->insertWidget(m_layout->indexOf(m_spacer), button);
    adjustSize();
}

void PushStatusbarButtonContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_drawLineLeftFirstButton && !m_buttons.isEmpty())
        StatusBar::paintSeparatorLines(&painter, m_buttons.first()->x() - 1);
    // A button at x 2 and 32 wide gets its line at 34, in the one-pixel gap before the next button
    // at 35.
    for (PushStatusbarButton *button : qAsConst(m_buttons))
        StatusBar::paintSeparatorLines(&painter, button->x() + button->width());
}

#include "moc_PushStatusbarButtonContainer.cpp"
