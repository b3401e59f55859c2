#pragma once

#include <QCheckBox>

// A check box whose owner decides its state: a press is only reported.
class NonResponsiveCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit NonResponsiveCheckBox(const QString &text, QWidget *parent = nullptr);

signals:
    void mousePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
