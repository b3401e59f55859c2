#pragma once

#include <QWidget>

class QLayout;
class QTimeLine;
class QVBoxLayout;
class SlidingLayoutItem;

// Shows one central widget and opens and closes it like a blind: the
// container's height animates between 0 and the widget's natural height while
// the widget keeps its size and slides in from the top edge.
class SlidingContainerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SlidingContainerWidget(QWidget *parent = nullptr);

    // The caller makes the widget a child of the container.
    void setCentralWidget(QWidget *widget);
    QWidget *centralWidget() const { return m_centralWidget; }
    void setSlideDuration(int ms);
    bool contentsVisible() const { return m_visible; }
    // The open fraction: 0 closed, 1 open.
    double expansionProportion() const;
    bool isCollapsing() const;
    bool hasManagingLayout() const;
    bool isInLayout(QLayout *layout) const;

public slots:
    void slideDown();
    void rollUp();
    void setContentsVisible(bool visible);

signals:
    void slideStarted();
    void slideFinished();
    // Both come when the slide starts, not when it ends.
    void opened();
    void closed();

protected:
    bool event(QEvent *event) override;

private slots:
    void slideValueChanged();

private:
    QTimeLine *m_timeLine;
    QWidget *m_centralWidget = nullptr;
    bool m_visible = false;
    QVBoxLayout *m_layout;
    SlidingLayoutItem *m_layoutItem = nullptr;
};
