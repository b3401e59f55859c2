#pragma once

#include <QIcon>
#include <QRectF>

#include "ui/widgets/LineEditWithHint.h"

class UpdateTimer;

// The search box's line edit: a search icon at the left (a drop-down trigger
// when enabled), a round clear button at the right while it holds text, and
// searchTextChanged() once the user pauses typing rather than on every key.
class SearchLineEdit : public LineEditWithHint
{
    Q_OBJECT

public:
    explicit SearchLineEdit(QWidget *parent = nullptr);

    // The quiet time after the last key; a burst of typing reports at the
    // latest after five times that.
    void setUpdateTimerDelay(int ms);
    // Off: only Return and Enter report the text.
    void setUpdateOnTextChange(bool on);

    void setDropDownEnabled(bool enabled);
    bool isDropDownEnabled() const { return m_dropDownEnabled; }

signals:
    void searchTextChanged(const QString &text);
    void dropDownActivated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void notifyUpdate();

private:
    QString styleSheetText(int arrowIconWidth) const;

    bool m_clearPressed = false;
    bool m_dropDownEnabled = false;
    QIcon m_searchIcon;
    QIcon m_searchArrowIcon;
    int m_rightArea = 23;
    int m_leftArea = 0;
    QRectF m_clearButtonRect;
    UpdateTimer *m_updateTimer = nullptr;
};
