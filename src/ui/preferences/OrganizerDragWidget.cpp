/*
 * Draws a label with a rounded outline and starts a drag as soon as the left button goes down on
 * it. The drag's mime data stays empty; a receiver casts the drag's source to this class and reads
 * its properties.
 */
#include "ui/preferences/OrganizerDragWidget.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

OrganizerDragWidget::OrganizerDragWidget(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("padding: 6px;"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString OrganizerDragWidget::renameString() const
{
    return m_renameString;
}

void OrganizerDragWidget::setOrganizerString(const QString &renameString)
{
    m_renameString = renameString;
}

bool OrganizerDragWidget::reusable() const
{
    return m_reusable;
}

void OrganizerDragWidget::setReusable(bool reusable)
{
    m_reusable = reusable;
}

void OrganizerDragWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPixmap image(size());
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The drag manager deletes the drag once it is over.
    auto *drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    drag->setPixmap(image);
    // Blocks until the drop or cancel, so drop handlers run while this call is still on the stack
    // and must not delete this widget directly.
    drag->exec(Qt::MoveAction);
}

void OrganizerDragWidget::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Dark));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by 4 pixels on each side: a 100 by 30 label gets a 92 by 22 outline.
    painter.drawRoundedRect(QRectF(4, 4, width() - 8, height() - 8), 7.5, 7.5, Qt::AbsoluteSize);
}

#include "moc_OrganizerDragWidget.cpp"
