/*
 * Paints a fixed-size button by hand in place of QPushButton's own drawing, so a text given to it
 * never appears. Drag reporting stays off until enableDragHover() attaches a HoverFilter.
 */
#include "ui/chrome/PushStatusbarButton.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/widgets/HoverFilter.h"

PushStatusbarButton::PushStatusbarButton(QWidget *parent)
    : QPushButton(parent)
{
    init();
}

PushStatusbarButton::PushStatusbarButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    init();
}

PushStatusbarButton::PushStatusbarButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    init();
}

void PushStatusbarButton::init()
{
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setFixedSize(32, 22);
}

void PushStatusbarButton::enableDragHover()
{
    auto *filter = new HoverFilter(this);
    installEventFilter(filter);
    connect(filter, &HoverFilter::hovered, this, &PushStatusbarButton::dragHovered);
    // Qt offers drags only to widgets that accept drops, so the filter depends on this.
    setAcceptDrops(true);
}

void PushStatusbarButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QList<QSize> sizes = icon().availableSizes();
    if (!sizes.isEmpty()) {
        const QPixmap pixmap = icon().pixmap(sizes.first(), QIcon::Normal, QIcon::Off);
        // Converts device pixels to logical ones: a 32 by 32 pixmap at ratio 2 counts as 16 by 16
        // and is drawn at x 8, y 3.
        const QSize size = pixmap.size() / pixmap.devicePixelRatio();
        painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, pixmap);
    }
    // Comes last so that the translucent black covers the icon too.
    if (isChecked() || isDown())
        painter.fillRect(event->rect(), QColor(0, 0, 0, 77));
}

#include "moc_PushStatusbarButton.cpp"
