/*
 * Adapts a SearchLineEdit to the SearchField interface. Its edits, Return and drop-down requests
 * arrive as signals; the first two are passed on, and the last opens the menu. setText() and
 * re-enabling emit searchUpdated themselves, so listeners hear of changes that were not typed.
 */
#include "ui/chrome/SearchField_qt.h"

#include <QHBoxLayout>
#include <QMenu>

#include "ui/widgets/SearchLineEdit.h"

SearchField_qt::SearchField_qt(QWidget *parent)
    : SearchField(parent)
    , m_lineEdit(new SearchLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    connect(m_lineEdit, &SearchLineEdit::searchTextChanged, this, &SearchField::searchUpdated);
    connect(m_lineEdit, &SearchLineEdit::dropDownActivated, this,
            &SearchField_qt::dropDownActivated);
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &SearchField::returnPressed);
}

void SearchField_qt::setText(const QString &text)
{
    m_lineEdit->setText(text);
    emit searchUpdated(text);
}

QString SearchField_qt::text() const
{
    return isEnabled() ? m_lineEdit->text() : QString();
}

void SearchField_qt::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    SearchField::setEnabled(enabled);
    // Emitted after the switch, because text() returns an empty string while the field is
    // disabled.
    if (enabled)
        emit searchUpdated(text());
}

void SearchField_qt::setFocus(Qt::FocusReason reason)
{
    m_lineEdit->setFocus(reason);
}

void SearchField_qt::setHint(const QString &hint)
{
    m_lineEdit->setHint(hint);
}

void SearchField_qt::setDropDownEnabled(bool enabled)
{
    m_lineEdit->setDropDownEnabled(enabled);
}

bool SearchField_qt::isDropDownEnabled() const
{
    return m_lineEdit->isDropDownEnabled();
}

void SearchField_qt::setUpdateOnTextChange(bool on)
{
    m_lineEdit->setUpdateOnTextChange(on);
}

void SearchField_qt::addSearchText(const QString &term)
{
    // Read from the line edit rather than text(), so it matches the cursor position even while the
    // field is disabled.
    const QString current = m_lineEdit->text();
    const int position = m_lineEdit->cursorPosition();
    // The first test keeps at(position - 1) from being called with -1. With "ab" and the cursor at
    // 2 the character before it is b, so a space is added; with "ab " and the cursor at 3 none is.
    const bool needsSpace = position > 0
            && (position > current.size() || current.at(position - 1) != QLatin1Char(' '));
    // QLineEdit::insert() replaces a selection, if there is one.
    m_lineEdit->insert(needsSpace ? QLatin1Char(' ') + term : term);
}

void SearchField_qt::dropDownActivated()
{
    // The icon may be a trigger before anyone gave the field a menu.
    QMenu *menu = dropDownMenu();
    if (!menu)
        return;
    // Opens the menu at the field's left edge, just below the line edit. popup() returns at once,
    // without waiting for a choice.
    menu->popup(mapToGlobal(QPoint(0, m_lineEdit->y() + m_lineEdit->height())));
}

#include "moc_SearchField_qt.cpp"
