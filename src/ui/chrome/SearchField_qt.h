#pragma once

#include "ui/chrome/SearchField.h"

class SearchLineEdit;

// The search field made of one SearchLineEdit.
class SearchField_qt : public SearchField
{
    Q_OBJECT

public:
    explicit SearchField_qt(QWidget *parent = nullptr);

    void setFocus(Qt::FocusReason reason) override;
    void setDropDownEnabled(bool enabled) override;
    bool isDropDownEnabled() const override;
    // Empty while the field is disabled; the line edit keeps its text.
    QString text() const override;
    // Only a change is applied; enabling reports the text again.
    void setEnabled(bool enabled) override;
    void setHint(const QString &hint) override;
    void setUpdateOnTextChange(bool on) override;
    // Inserts the term at the cursor, a space before it unless the cursor
    // is at the start or behind a space.
    void addSearchText(const QString &term) override;

public slots:
    // Reports the text at once, even an unchanged one.
    void setText(const QString &text) override;

private slots:
    void dropDownActivated();

private:
    SearchLineEdit *m_lineEdit;
};
