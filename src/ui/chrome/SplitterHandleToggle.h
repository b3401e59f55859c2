#pragma once

#include <QSplitterHandle>

// The handle of a SplitterToggle: a click in the band around its vertical
// centre, without moving, asks for the pane to be toggled; anything else drags.
class SplitterHandleToggle : public QSplitterHandle
{
    Q_OBJECT

public:
    // Half the height of the arrow band around the centre.
    static const int ArrowAreaHalfHeight = 20;

    SplitterHandleToggle(Qt::Orientation orientation, QSplitter *parent);

    void setIsInsideArrowArea(bool inside);
    bool isInsideArrowArea() const { return m_insideArrowArea; }
    bool hitsArrow(QMouseEvent *event) const;
    bool hitsArrow(const QPoint &point) const;
    // Whether the pane after the handle is open.
    bool isOpen() const;

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressedOnArrow = false;
    bool m_insideArrowArea = false;
};
