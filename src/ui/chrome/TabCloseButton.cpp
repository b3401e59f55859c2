/*
 * Draws a tab's close button from three pictures, chosen by a state that follows the mouse. The
 * constructor makes the button filter its own events; the filter turns presses, drags and hover
 * changes into a state, and the paint handler draws that state's picture. The events still go on
 * to QPushButton afterwards, so clicks work as usual.
 */
#include "ui/chrome/TabCloseButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "shared/system/Platform.h"
#include "ui/chrome/WindowChromeResources.h"

TabCloseButton::TabCloseButton(QWidget *parent)
    : QPushButton(parent)
{
    // On other platforms the pictures stay null: sizeHint gives 0 by 0 and nothing is painted.
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        initWindowChromeResources();
        m_images[Normal] = QImage(QStringLiteral(":/images/mac/tab-close-button-normal.png"));
        m_images[MouseOver] = QImage(QStringLiteral(":/images/mac/tab-close-button-mouseover.png"));
        m_images[Pressed] = QImage(QStringLiteral(":/images/mac/tab-close-button-mousedown.png"));
    }
    setAttribute(Qt::WA_Hover);
    // Keeps unhandled mouse events from going on to the parent widget.
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_MouseTracking);
    installEventFilter(this);
}

void TabCloseButton::setState(State state)
{
    m_state = state;
    repaint();
}

bool TabCloseButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        setState(Pressed);
        break;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A drag with the left button held shows pressed inside the button and mouse-over outside
        // it.
        if (mouse->buttons() & Qt::LeftButton)
            setState(rect().contains(mouse->pos()) ? Pressed : MouseOver);
        break;
    }
    case QEvent::HoverEnter:
        setState(MouseOver);
        break;
    case QEvent::HoverLeave:
        setState(Normal);
        break;
    default:
        break;
    }
    return false;
}

QSize TabCloseButton::sizeHint() const
{
    return m_images[m_state].size();
}

void TabCloseButton::paintEvent(QPaintEvent *)
{
    const QImage &image = m_images[m_state];
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

#include "moc_TabCloseButton.cpp"
