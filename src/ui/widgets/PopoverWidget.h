#pragma once

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QMargins>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

// A floating panel with rounded corners and an arrow that points at a
// rectangle of a target widget; it places itself beside the target, follows
// it, and closes itself by a policy (a click elsewhere, Escape, the target
// hidden or destroyed). Its content is one widget set by the owner.
class PopoverWidget : public QWidget
{
    Q_OBJECT

public:
    enum PopoverContainer { WindowContainer = 0, ParentContainer = 1 };
    enum AutoDismissPolicy {
        DismissOnTargetFocus = 0,
        DismissOnOutsideClick = 1,
        NoAutoDismiss = 2
    };

    // The arrow's length (and half its base) and the outline's corner radius.
    static constexpr int ArrowLength = 7;
    static constexpr int CornerRadius = 3;

    PopoverWidget(PopoverContainer container, QWidget *parent = nullptr);

    void setContentWidget(QWidget *widget);
    QWidget *contentWidget() const { return m_contentWidget; }
    void setBackground(const QPen &stroke, const QBrush &fill);
    QPen backgroundStroke() const { return m_backgroundStroke; }
    QBrush backgroundFill() const { return m_backgroundFill; }
    void setPreferredArrowOffset(double offset);
    void setContentMargins(const QMargins &margins) { m_contentMargins = margins; }
    // Kept for owners that ask; showing never takes the focus.
    void setFocusOnPopup(bool focus) { m_focusOnPopup = focus; }
    bool focusOnPopup() const { return m_focusOnPopup; }
    void setAutoDismissPolicy(AutoDismissPolicy policy) { m_autoDismissPolicy = policy; }
    AutoDismissPolicy autoDismissPolicy() const { return m_autoDismissPolicy; }

    QWidget *currentTarget() const { return m_target; }
    QRect targetRect() const { return m_targetRect; }
    bool isActive() const { return m_target != nullptr; }
    Qt::ArrowType currentArrow() const { return m_currentArrow; }
    // The rounded outline with its arrow, in the popover's coordinates.
    QPainterPath outlinePath() const;

public slots:
    void popup(QWidget *target, const QRect &rect, Qt::ArrowType preferredArrow);
    void dismiss();

signals:
    void activeChanged(bool active);
    void shown();
    void dismissed();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void targetDestroyed();

private:
    int shadowBorder() const;
    QPoint targetPos(Qt::ArrowType arrow) const;
    QPoint positionForArrowType(Qt::ArrowType arrow) const;
    QRect outlineRect() const;
    void adjustPosition();

    PopoverContainer m_container;
    QPointer<QWidget> m_target;
    QRect m_targetRect;
    QWidget *m_contentWidget = nullptr;
    QStackedLayout *m_contentLayout;
    Qt::ArrowType m_requestedArrow = Qt::UpArrow;
    double m_preferredArrowOffset = 0.5;
    QPoint m_arrowPosition;
    Qt::ArrowType m_currentArrow = Qt::UpArrow;
    QPen m_backgroundStroke;
    QBrush m_backgroundFill;
    AutoDismissPolicy m_autoDismissPolicy = DismissOnOutsideClick;
    QMargins m_contentMargins {10, 6, 10, 6};
    bool m_focusOnPopup = false;
};

QPainterPath roundRectWithArrowOutline(const QRect &rect, double radius, Qt::ArrowType arrow,
                                       QPoint arrowPos, double arrowSize);
Qt::WindowFlags popoverWindowFlags();
bool isVerticalArrow(Qt::ArrowType arrow);
bool isHorizontalArrow(Qt::ArrowType arrow);
bool isChildOf(QObject *object, QObject *ancestor);
