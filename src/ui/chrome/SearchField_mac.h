#pragma once

#include "ui/chrome/SearchField.h"

class SearchField_qt;

// The search field in the shape of the macOS tool bar: one SearchField_qt,
// expanding, a little larger, whose signals reach listeners queued, after
// the event that caused them.
class SearchField_mac : public SearchField
{
    Q_OBJECT

public:
    explicit SearchField_mac(QWidget *parent = nullptr);

    void setDropDownMenu(QMenu *menu) override;
    QMenu *dropDownMenu() const override;
    void setFocus(Qt::FocusReason reason) override;
    void setDropDownEnabled(bool enabled) override;
    bool isDropDownEnabled() const override;
    QString text() const override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    void setHint(const QString &hint) override;
    void setUpdateOnTextChange(bool on) override;
    // The inner field's addSearchField(), so a second prefix replaces the first.
    void addSearchText(const QString &term) override;

    QSize sizeHint() const override;

public slots:
    void setText(const QString &text) override;

private:
    SearchField_qt *m_field;
};
