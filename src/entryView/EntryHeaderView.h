#pragma once

#include <QHeaderView>

class EntryViewDelegate;

// The horizontal header of the entry view: tracks the hovered and pressed
// sections and lets the provider's header delegates paint sections.
class EntryHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    EntryHeaderView(QWidget *parent, EntryViewDelegate *delegate);

    // -1 leaves the height to QHeaderView.
    void setHeight(int height);
    int height() const { return m_height; }
    void setFontSize(int pointSize);

    int hoverSection() const { return m_hoverSection; }
    int pressedSection() const { return m_pressedSection; }

    bool event(QEvent *e) override;
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    EntryViewDelegate *m_delegate;
    int m_hoverSection = -1;
    int m_pressedSection = -1;
    int m_height = -1;
};
