#pragma once

#include <QLineEdit>

namespace Corvanta {

// A line edit that grows with its text, up to the width its parent offers;
// an in-place rename editor.
class ExpandingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ExpandingLineEdit(QWidget *parent = nullptr);
    ~ExpandingLineEdit() override;

    QSize sizeHint() const override;

private:
    void fitToText();

    int m_startWidth = -1;
};

} // namespace Corvanta
