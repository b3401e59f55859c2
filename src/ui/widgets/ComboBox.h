#pragma once

#include <QComboBox>

// A combo box that writes its current text itself, 4 pixels from the left,
// and tells where it put it.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // Where the last paint put the current text.
    QRect textRect() const { return m_textRect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect m_textRect;
};
