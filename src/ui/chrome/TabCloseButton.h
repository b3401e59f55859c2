#pragma once

#include <QImage>
#include <QPushButton>

// The close button of a tab under the Mac look: one picture each for normal,
// under the mouse and pressed.
class TabCloseButton : public QPushButton
{
    Q_OBJECT

public:
    enum State { Normal = 0, MouseOver = 1, Pressed = 2 };

    explicit TabCloseButton(QWidget *parent = nullptr);

    State state() const { return m_state; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state);

    State m_state = Normal;
    QImage m_images[3];
};
