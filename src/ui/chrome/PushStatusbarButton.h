#pragma once

#include <QPushButton>

// A 32 by 22 status bar button that shows only its icon, darkened while
// checked or pressed.
class PushStatusbarButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PushStatusbarButton(QWidget *parent = nullptr);
    PushStatusbarButton(const QString &text, QWidget *parent = nullptr);
    PushStatusbarButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    // Reports a drag that rests over the button, and accepts drops.
    void enableDragHover();

signals:
    void dragHovered();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
};
