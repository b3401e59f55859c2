#include "ui/chrome/SearchField.h"

#include <QMenu>

SearchField::SearchField(QWidget *parent)
    : QWidget(parent)
{ }

void SearchField::setDropDownMenu(QMenu *menu)
{
    m_dropDownMenu = menu;
}

QMenu *SearchField::dropDownMenu() const
{
    return m_dropDownMenu;
}

void SearchField::addSearchField(const QString &term)
{
    // Nothing typed since the last prefix: this one takes its place.
    if (text() == m_savedText)
        setText(m_textBeforeAddition);
    m_textBeforeAddition = text();
    addSearchText(term);
    m_savedText = text();
}

bool SearchField::isEnabled() const
{
    // The field's own switch: a window disabled around it (a modal dialog,
    // a sign-out) leaves its text and its state as they are.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void SearchField::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
}

bool SearchField::hasChanged() const
{
    return text() != m_savedText;
}

void SearchField::saveChanges()
{
    m_savedText = text();
}

QString SearchField::previousChanges() const
{
    return m_savedText;
}

#include "moc_SearchField.cpp"
