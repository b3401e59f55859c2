/*
 * Declares a button row whose layout and separators follow the list given to setButtons().
 */
#pragma once

#include <QList>
#include <QWidget>

class PushStatusbarButton;
class QHBoxLayout;
class SpacerWidget;

// A row of status bar buttons with separators after each.
class PushStatusbarButtonContainer : public QWidget
{
    Q_OBJECT

public:
    explicit PushStatusbarButtonContainer(QWidget *parent = nullptr);

    void setButtons(const QList<PushStatusbarButton *> &buttons);
    QList<PushStatusbarButton *> buttons() const { return m_buttons; }
    // Also changes the left margin, which moves the buttons. While the row is empty no leading
    // line is painted, whatever the flag says.
    void setDrawLineLeftFirstButton(bool draw);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMargins();

    QList<PushStatusbarButton *> m_buttons;
    QHBoxLayout *m_layout;
    SpacerWidget *m_spacer;
    bool m_drawLineLeftFirstButton = true;
};
