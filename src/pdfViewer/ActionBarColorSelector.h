#pragma once

#include <QAbstractButton>

class ColorMenuSelector;
class ColorSelectorAction;
class QAction;

// The selection action bar's colour button: a disc of the action's colour
// and a drop-down triangle; pressing it opens the menu of annotation colours.
class ActionBarColorSelector : public QAbstractButton
{
    Q_OBJECT

public:
    // The action must be a ColorSelectorAction.
    ActionBarColorSelector(QAction *action, QWidget *parent);

    QSize sizeHint() const override { return QSize(41, 28); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    ColorMenuSelector *colorMenu() const { return m_menu; }

public slots:
    void updateState();
    void showColorMenu();
    void updatedColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorSelectorAction *m_action;
    ColorMenuSelector *m_menu;
};
