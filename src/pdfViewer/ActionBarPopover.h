#pragma once

#include <QHash>
#include <QVector>

#include "ui/widgets/PopoverWidget.h"

class ColorSelectorAction;
class QAbstractButton;
class QAction;
class QHBoxLayout;

// A painted popover that shows the actions added to it as a row of buttons,
// with separators and the pressed look drawn by itself. Using any button but
// the colour selector dismisses it.
class ActionBarPopover : public PopoverWidget
{
    Q_OBJECT

public:
    struct ActionButton
    {
        QAction *action = nullptr;
        QAbstractButton *button = nullptr;

        ColorSelectorAction *colorSelectorAction() const;
        bool isColorSelector() const { return colorSelectorAction() != nullptr; }
    };

    ActionBarPopover(PopoverWidget::PopoverContainer container, QWidget *parent);

    QAbstractButton *button(QAction *action) const;
    void clear();
    // A separator after the buttons added so far.
    void addSeperator();
    QAbstractButton *createActionButton(QAction *action);

public slots:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void actionEvent(QActionEvent *event) override;

private:
    QVector<ActionButton> m_buttons;
    QHBoxLayout *m_layout;
    int m_buttonsAdded = 0;
    QHash<int, bool> m_separators;
};
