#pragma once

#include <QPointer>
#include <QWidget>

class QMenu;

// The search box of the main tool bar: reports its text as the user types,
// tells when Return was pressed, pops up a menu of search prefixes and has
// prefixes inserted into it. SearchField_qt and SearchField_mac implement it.
class SearchField : public QWidget
{
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    // The menu is not owned.
    virtual void setDropDownMenu(QMenu *menu);
    virtual QMenu *dropDownMenu() const;
    virtual void setFocus(Qt::FocusReason reason) = 0;
    virtual void setDropDownEnabled(bool enabled) = 0;
    virtual bool isDropDownEnabled() const = 0;
    // Inserts a prefix chosen from the drop-down menu; a second choice with
    // nothing typed in between replaces the first.
    virtual void addSearchField(const QString &term);
    virtual QString text() const = 0;
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    virtual void setHint(const QString &hint) = 0;
    virtual void setUpdateOnTextChange(bool on) = 0;
    virtual void addSearchText(const QString &term) = 0;

    // Whether text() differs from the text last saved.
    bool hasChanged() const;
    void saveChanges();
    QString previousChanges() const;

public slots:
    virtual void setText(const QString &text) = 0;

signals:
    void searchUpdated(const QString &text);
    void menuItemSelected(const QVariant &value);
    void returnPressed();

private:
    QPointer<QMenu> m_dropDownMenu;
    QString m_savedText;
    QString m_textBeforeAddition;
};
