#pragma once

#include <QElapsedTimer>
#include <QPoint>

#include "ui/details/DetailsLineEdit.h"

// A read-only, clickable line of the attached-files list: a short press and
// release opens, Delete asks for removal; it never takes typed text.
class FileDisplay : public DetailsLineEdit
{
    Q_OBJECT

public:
    explicit FileDisplay(QWidget *parent = nullptr);

signals:
    void clicked();
    void doubleClicked();
    void deletePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    int focusMode() const override;
    bool showGreyTextWhenFocused() const override;
    QColor hoverColor() const override;

private:
    QPoint m_pressPos;
    // Invalid until the first press.
    QElapsedTimer m_pressTime;
};
