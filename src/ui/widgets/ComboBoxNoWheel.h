#pragma once

#include <QComboBox>

// A combo box the mouse wheel does not change, so scrolling a form over it
// scrolls the form instead of altering the field.
class ComboBoxNoWheel : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBoxNoWheel(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};
