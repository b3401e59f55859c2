/*
 * Places, draws and closes a panel beside a target widget. popup() records the target, installs
 * event filters and calls adjustPosition(), which picks the arrow's side, moves the panel and
 * stores m_currentArrow and m_arrowPosition. Painting and hit testing work from the outline
 * derived from that state. While a target is set, eventFilter() watches the application and
 * repositions or dismisses the panel. A non-null m_target is what makes the panel active, and both
 * ways of ending it remove the application filter, hide the panel and send the same signals.
 */
#include "ui/widgets/PopoverWidget.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "libCorvanta/StyleUtils.h"
#include "ui/AppStyle.h"

Qt::WindowFlags popoverWindowFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint;
}

bool isVerticalArrow(Qt::ArrowType arrow)
{
    return arrow == Qt::UpArrow || arrow == Qt::DownArrow;
}

bool isHorizontalArrow(Qt::ArrowType arrow)
{
    return arrow == Qt::LeftArrow || arrow == Qt::RightArrow;
}

// Walks up the parents starting with object itself, so an object counts as its own child;
// eventFilter() relies on this for the popover and the target themselves. A null object gives
// false.
bool isChildOf(QObject *object, QObject *ancestor)
{
    for (QObject *current = object; current; current = current->parent()) {
        if (current == ancestor)
            return true;
    }
    return false;
}

QPainterPath roundRectWithArrowOutline(const QRect &rect, double r, Qt::ArrowType arrow, QPoint tip,
                                       double size)
{
    double x = rect.left();
    double y = rect.top();
    double w = rect.right() - rect.left() + 1;
    double h = rect.bottom() - rect.top() + 1;
    // The arrow's centre keeps 10 + r from both ends of its side. With r = 3 that is 13, so a half
    // base of 7 still ends 3 clear of the rounded corner. On a rectangle from 0 with width 100, a
    // tip at x = 5 moves to 13 and one at 95 to 87.
    const double m = 10 + r;
    double tx = qMin(qMax<double>(tip.x(), x + m), x + w - m);
    double ty = qMin(qMax<double>(tip.y(), y + m), y + h - m);
    double bx = 0;
    double by = 0;
    // The arrow's side gives up size pixels of the rectangle, which leaves room for the arrow
    // inside it. Any other arrow value leaves the whole rectangle to the body.
    switch (arrow) {
    case Qt::UpArrow:
        y += size;
        h -= size;
        bx = tx;
        by = y;
        break;
    case Qt::DownArrow:
        h -= size;
        bx = tx;
        by = y + h;
        break;
    case Qt::LeftArrow:
        x += size;
        w -= size;
        bx = x;
        by = ty;
        break;
    case Qt::RightArrow:
        w -= size;
        bx = x + w;
        by = ty;
        break;
    default:
        break;
    }
    const double a = PopoverWidget::ArrowLength;
    QPainterPath path;
    // The outline runs clockwise from the end of the top left corner, hence the -90 sweeps. Each
    // arrow is inserted while its own side is drawn, and its three points must keep that direction
    // or the outline would cross itself.
    path.moveTo(x + r, y);
    if (arrow == Qt::UpArrow) {
        path.lineTo(bx - a, by);
        path.lineTo(bx, by - a);
        path.lineTo(bx + a, by);
    }
    path.lineTo(x + w - r, y);
    path.arcTo(x + w - 2 * r, y, 2 * r, 2 * r, 90, -90);
    if (arrow == Qt::RightArrow) {
        path.lineTo(bx, by - a);
        path.lineTo(bx + a, by);
        path.lineTo(bx, by + a);
    }
    path.lineTo(x + w, y + h - r);
    path.arcTo(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r, 0, -90);
    if (arrow == Qt::DownArrow) {
        path.lineTo(bx + a, by);
        path.lineTo(bx, by + a);
        path.lineTo(bx - a, by);
    }
    path.lineTo(x + r, y + h);
    path.arcTo(x, y + h - 2 * r, 2 * r, 2 * r, 270, -90);
    if (arrow == Qt::LeftArrow) {
        path.lineTo(bx, by + a);
        path.lineTo(bx - a, by);
        path.lineTo(bx, by - a);
    }
    path.lineTo(x, y + r);
    path.arcTo(x, y, 2 * r, 2 * r, 180, -90);
    path.closeSubpath();
    return path;
}

PopoverWidget::PopoverWidget(PopoverContainer container, QWidget *parent)
    : QWidget(parent, container == WindowContainer ? popoverWindowFlags() : Qt::WindowFlags())
    , m_container(container)
    , m_contentLayout(new QStackedLayout)
{
    hide();
    setAttribute(Qt::WA_TranslucentBackground);
    // The panel opens without being activated, so keys keep going to the target, where
    // eventFilter() picks up Escape.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_MacNoShadow);
    setCursor(Qt::ArrowCursor);
    m_contentLayout->setStackingMode(QStackedLayout::StackAll);
    auto *layout = new QVBoxLayout(this);
    // Ties the panel's size to the layout's size hint. When the content grows or shrinks,
    // resizeEvent() places the panel again.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(m_contentLayout);

    using Corvanta::StyleUtils::verticalGradient;
    QPen stroke(QBrush(verticalGradient(0, QColor(179, 179, 179), 1, QColor(155, 155, 155))), 1,
                Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    m_backgroundStroke = stroke;
    m_backgroundFill
            = QBrush(verticalGradient(0, QColor(254, 254, 254, 240), 0.5,
                                      QColor(245, 245, 245, 240), 1, QColor(237, 237, 237, 240)));
}

void PopoverWidget::setContentWidget(QWidget *widget)
{
    // The old content is deleted from the event loop, so it may be replaced from within one of its
    // own signal handlers.
    if (m_contentWidget)
        m_contentWidget->deleteLater();
    m_contentWidget = widget;
    if (widget) {
        m_contentLayout->addWidget(widget);
        m_contentLayout->setCurrentWidget(widget);
    }
}

void PopoverWidget::setBackground(const QPen &stroke, const QBrush &fill)
{
    m_backgroundStroke = stroke;
    m_backgroundFill = fill;
    update();
}

// The offset is a share of the panel's width or height: with 0.25 and a width of 200, the left
// edge lies 50 pixels left of the target point. It is read when the panel is next placed; this
// call only repaints.
void PopoverWidget::setPreferredArrowOffset(double offset)
{
    m_preferredArrowOffset = offset;
    update();
}

void PopoverWidget::popup(QWidget *target, const QRect &rect, Qt::ArrowType preferredArrow)
{
    if (parentWidget() && !isChildOf(target, parentWidget())) {
        qWarning() << "Popover target widget" << target << "is not a child of" << parentWidget();
        return;
    }
    // An earlier target is let go completely, signals included, before the new one is stored, so
    // listeners see one popover end before the next begins.
    if (m_target)
        dismiss();
    m_target = target;
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &PopoverWidget::targetDestroyed);
    m_targetRect = rect;
    m_requestedArrow = preferredArrow;
    qApp->installEventFilter(this);
    // Placed before it is shown, so that it does not appear at its old position. Listeners of
    // activeChanged(true) run while the panel is still hidden.
    adjustPosition();
    emit activeChanged(true);
    show();
    emit shown();
}

void PopoverWidget::dismiss()
{
    if (!m_target)
        return;
    qApp->removeEventFilter(this);
    m_target->removeEventFilter(this);
    disconnect(m_target, nullptr, this, nullptr);
    // Cleared before the signals go out: a listener then finds the popover inactive, may call
    // popup() again, and a nested dismiss() returns at once.
    m_target = nullptr;
    m_targetRect = QRect();
    hide();
    emit activeChanged(false);
    emit dismissed();
}

void PopoverWidget::targetDestroyed()
{
    // The guarded pointer is null already: finish the dismissal by hand.
    qApp->removeEventFilter(this);
    m_targetRect = QRect();
    hide();
    emit activeChanged(false);
    emit dismissed();
}

int PopoverWidget::shadowBorder() const
{
    return qRound(20 * devicePixelRatioF());
}

// The point the arrow aims at, in the target's coordinates, 2 pixels outside the rectangle. An up
// arrow sits below the target: for a rectangle at 0,0 of 100 by 20 the point is (49, 21).
QPoint PopoverWidget::targetPos(Qt::ArrowType arrow) const
{
    const QRect &r = m_targetRect;
    switch (arrow) {
    case Qt::UpArrow:
        return QPoint((r.left() + r.right()) / 2, r.bottom() + 2);
    case Qt::DownArrow:
        return QPoint((r.left() + r.right()) / 2, r.top() - 2);
    case Qt::LeftArrow:
        return QPoint(r.right() + 2, (r.top() + r.bottom()) / 2);
    case Qt::RightArrow:
        return QPoint(r.left() - 2, (r.top() + r.bottom()) / 2);
    default:
        break;
    }
    return QPoint(0, 0);
}

// Gives the panel's top left corner, shadow border included, so that the arrow's tip meets the
// target point. With an up arrow in use, a border of 20, width 200, offset 0.5 and the point at
// (300, 100), the corner is (200, 87); the outline starts 13 below that, at 100.
QPoint PopoverWidget::positionForArrowType(Qt::ArrowType arrow) const
{
    if (!m_target)
        return QPoint();
    const QPoint g = m_target->mapToGlobal(targetPos(arrow));
    const int W = width();
    const int H = height();
    const int S = shadowBorder();
    // Room for the arrow is added only for the side now in use, so the result depends on
    // m_currentArrow.
    const int k = arrow == m_currentArrow ? PopoverWidget::ArrowLength : 0;
    QPoint position;
    switch (arrow) {
    case Qt::UpArrow:
        position = QPoint(g.x() - int(W * m_preferredArrowOffset), g.y() + k - S);
        break;
    case Qt::DownArrow:
        position = QPoint(g.x() - int(W * m_preferredArrowOffset), g.y() - H + S - k);
        break;
    case Qt::LeftArrow:
        position = QPoint(g.x() + k - S, g.y() - int(H * m_preferredArrowOffset));
        break;
    case Qt::RightArrow:
        position = QPoint(g.x() - W + S - k, g.y() - int(H * m_preferredArrowOffset));
        break;
    default:
        return QPoint(0, 0);
    }
    // Inside a parent, move() and the parent's rectangle use the parent's coordinates, not global
    // ones.
    if (m_container == ParentContainer && parentWidget())
        position = parentWidget()->mapFromGlobal(position);
    return position;
}

void PopoverWidget::adjustPosition()
{
    if (!m_target)
        return;
    const int W = width();
    const int H = height();
    QRect area;
    if (m_container == WindowContainer || !parentWidget()) {
        QScreen *screen = m_target->screen();
        area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    } else {
        area = parentWidget()->rect();
    }
    Qt::ArrowType arrow = m_requestedArrow;
    const QPoint p = positionForArrowType(arrow);
    // The panel changes to the opposite side when it would leave the area on the requested one. A
    // panel as large as the area would fit on neither side, so it keeps the request.
    if (isVerticalArrow(arrow) && H < area.height()) {
        if (arrow == Qt::DownArrow && p.y() < area.top())
            arrow = Qt::UpArrow;
        else if (arrow == Qt::UpArrow && p.y() + H - 1 > area.bottom())
            arrow = Qt::DownArrow;
    } else if (isHorizontalArrow(arrow) && W < area.width()) {
        if (arrow == Qt::RightArrow && p.x() < area.left())
            arrow = Qt::LeftArrow;
        else if (arrow == Qt::LeftArrow && p.x() + W - 1 > area.right())
            arrow = Qt::RightArrow;
    }
    m_currentArrow = arrow;
    // Computed again, because both the side and m_currentArrow may have changed.
    const QPoint q = positionForArrowType(arrow);
    // Pushes the panel back into the area. With an area from 0 to 999 and W = 200, x = 900 becomes
    // 800 and x = -30 becomes 0. The right and bottom limits are applied last and win if the panel
    // is too large.
    const int x = qMin(qMax(q.x(), area.left()) + W - 1, area.right()) - (W - 1);
    const int y = qMin(qMax(q.y(), area.top()) + H - 1, area.bottom()) - (H - 1);
    move(x, y);
    const int S = shadowBorder();
    // New margins can resize the panel, which leads back here through resizeEvent(). Qt ignores
    // margins that are unchanged, so this settles. It is also where setContentMargins() takes
    // effect.
    layout()->setContentsMargins(m_contentMargins + QMargins(S, S, S, S));
    // Must follow move(), since mapFromGlobal() depends on the panel's position. If the panel was
    // pushed aside, the arrow slides along its edge to keep pointing at the target.
    const QPoint arrowPosition = mapFromGlobal(m_target->mapToGlobal(targetPos(m_currentArrow)));
    if (arrowPosition != m_arrowPosition) {
        m_arrowPosition = arrowPosition;
        update();
    }
}

// The outline's bounds, arrow included: the shadow border is removed on every side, but 7 pixels
// less on the arrow's side.
QRect PopoverWidget::outlineRect() const
{
    const int S = shadowBorder();
    QMargins insets(S, S, S, S);
    switch (m_currentArrow) {
    case Qt::UpArrow:
        insets.setTop(S - PopoverWidget::ArrowLength);
        break;
    case Qt::DownArrow:
        insets.setBottom(S - PopoverWidget::ArrowLength);
        break;
    case Qt::LeftArrow:
        insets.setLeft(S - PopoverWidget::ArrowLength);
        break;
    case Qt::RightArrow:
        insets.setRight(S - PopoverWidget::ArrowLength);
        break;
    default:
        break;
    }
    return QRect(0, 0, width() - 1, height() - 1).marginsRemoved(insets);
}

QPainterPath PopoverWidget::outlinePath() const
{
    // Moved by half a pixel so that one-pixel lines fall on pixel centres.
    return roundRectWithArrowOutline(outlineRect(), PopoverWidget::CornerRadius, m_currentArrow,
                                     m_arrowPosition, PopoverWidget::ArrowLength)
            .translated(0.5, 0.5);
}

void PopoverWidget::paintEvent(QPaintEvent *)
{
    QImage outlineImage(size(), QImage::Format_ARGB32_Premultiplied);
    outlineImage.fill(Qt::transparent);
    {
        // This painter has to end before shadowImage() reads the picture, hence the inner block.
        QPainter painter(&outlineImage);
        AppStyle::enableHighQualityRenderingForPainter(painter);
        const QPainterPath outline = outlinePath();
        painter.setPen(m_backgroundStroke);
        painter.setBrush(m_backgroundFill);
        painter.drawPath(outline);
    }
    const QImage shadow = Corvanta::StyleUtils::shadowImage(outlineImage, 20 * devicePixelRatioF(), QColor(0, 0, 0, 150));
    QPainter painter(this);
    AppStyle::enableHighQualityRenderingForPainter(painter);
    painter.drawImage(0, 0, shadow);
    painter.drawImage(0, 0, outlineImage);
}

void PopoverWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        dismiss();
    event->accept();
}

void PopoverWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    adjustPosition();
}

void PopoverWidget::mousePressEvent(QMouseEvent *event)
{
    // A click in the transparent shadow border passes on to the parent.
    if (outlineRect().contains(event->pos()))
        event->accept();
    else
        event->ignore();
}

void PopoverWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (outlineRect().contains(event->pos()))
        event->accept();
    else
        event->ignore();
}

bool PopoverWidget::eventFilter(QObject *object, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // The application filter also sees objects that are not widgets, and events can still arrive
    // in the middle of a dismissal.
    if (!widget || !m_target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        // A press on the target itself counts as outside. Under DismissOnOutsideClick, focus or a
        // wheel turn elsewhere closes the panel as well.
        if (isChildOf(widget, this)) {
            activateWindow();
        } else if (m_autoDismissPolicy == DismissOnOutsideClick
                   || (m_autoDismissPolicy == DismissOnTargetFocus
                       && event->type() == QEvent::FocusIn && widget == m_target)) {
            dismiss();
        }
        break;
    case QEvent::KeyPress:
        if (widget == m_target || widget == m_target->focusProxy())
            keyPressEvent(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::Move:
        // Reacts to the target and its ancestors, since moving or hiding one of them moves or
        // hides the target too.
        if (isChildOf(m_target, widget))
            adjustPosition();
        break;
    case QEvent::Hide:
        if (isChildOf(m_target, widget))
            dismiss();
        break;
    default:
        break;
    }
    // Events are only watched; they still reach their receivers, even after a dismissal.
    return false;
}

#include "moc_PopoverWidget.cpp"
