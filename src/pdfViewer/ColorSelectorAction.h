#pragma once

#include <QColor>
#include <QWidgetAction>

// An action that carries a colour, shown in the selection action bar as a
// colour disc with a menu of annotation colours.
class ColorSelectorAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit ColorSelectorAction(QObject *parent = nullptr);

    QColor color() const { return m_color; }
    // Silent: for showing the colour of what is selected.
    void setColor(const QColor &color) { m_color = color; }

public slots:
    // The user's choice: stored and announced.
    void updateColor(const QColor &color);
    void triggeredEntry();

signals:
    void colorChanged(const QColor &color);

private:
    QColor m_color;
};
