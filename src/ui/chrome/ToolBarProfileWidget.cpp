/*
 * Shows the profile name and photo in two buttons whose painting it takes over through an event
 * filter. The handler fetches the data and its signal runs update, which hands both to the buttons
 * and so makes them repaint. Showing the widget or calling refresh starts a fetch.
 */
#include "ui/chrome/ToolBarProfileWidget.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>

#include "ui/chrome/ToolBarProfileHandler.h"

ToolBarProfileWidget::ToolBarProfileWidget(QToolBar *parent)
    : QWidget(parent)
    , m_nameButton(new QToolButton(this))
    , m_photoButton(new QToolButton(this))
    , m_handler(new ToolBarProfileHandler(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(12, 0, 8, 0);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_nameButton->setMaximumWidth(120);
    layout->addWidget(m_nameButton, 0, Qt::AlignCenter);
    layout->addWidget(m_photoButton);
    m_nameButton->installEventFilter(this);
    m_photoButton->installEventFilter(this);
    // Shows the default photo and an empty name until a fetch succeeds; the handler has to exist
    // by now.
    update();
    connect(m_handler, &ToolBarProfileHandler::profileDataReady, this,
            &ToolBarProfileWidget::update);
}

// Hides QWidget::update, so a call through this class copies the handler's data instead of just
// asking for a repaint.
void ToolBarProfileWidget::update()
{
    m_nameButton->setText(m_handler->firstName());
    m_photoButton->setIcon(QPixmap::fromImage(m_handler->photo()));
}

void ToolBarProfileWidget::refresh()
{
    m_handler->start(true);
}

void ToolBarProfileWidget::setEventLog(EventLog *log)
{
    m_handler->setEventLog(log);
}

void ToolBarProfileWidget::showEvent(QShowEvent *event)
{
    m_handler->start(false);
    QWidget::showEvent(event);
}

bool ToolBarProfileWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Events other than painting go on to the buttons, so their normal mouse and focus handling
    // stays.
    if (event->type() != QEvent::Paint || (watched != m_nameButton && watched != m_photoButton))
        return false;
    auto *button = static_cast<QToolButton *>(watched);
    QPainter painter(button);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect area = static_cast<QPaintEvent *>(event)->rect();
    const qreal x = area.left();
    const qreal y = area.top();
    // QRect's right is left plus width minus one: from 0 to 23 is 24 wide.
    const qreal width = area.right() - area.left() + 1;
    const qreal height = area.bottom() - area.top() + 1;
    if (button == m_nameButton) {
        QStyleOptionButton option;
        option.initFrom(button);
        // A name too long for the width ends in an ellipsis.
        option.text = option.fontMetrics.elidedText(button->text(), Qt::ElideRight, int(width));
        button->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, button);
    } else {
        // An area of 24 by 20 gives a 20 by 20 picture, which keeps the circle round.
        const int side = int(qMin(width, height));
        painter.drawImage(QRectF(x, y, side, side), m_handler->photo());
    }
    // Stops the button's own painting, which would cover this drawing.
    return true;
}

#include "moc_ToolBarProfileWidget.cpp"
