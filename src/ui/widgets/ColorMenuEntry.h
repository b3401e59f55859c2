#pragma once

#include <QColor>
#include <QLabel>

// A colour entry that paints itself: a round swatch, the colour's name and,
// when it opens a sub-menu, an arrow. For menus drawn by hand; the colour
// menu keeps to plain entries.
class ColorMenuEntry : public QLabel
{
    Q_OBJECT

public:
    ColorMenuEntry(const QColor &color, const QString &text, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    void setSubMenuEnabled(bool enabled);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_highlighted = false;
    bool m_subMenuEnabled = false;
};
