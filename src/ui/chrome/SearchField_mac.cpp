/*
 * Forwards the SearchField calls to an inner SearchField_qt and re-emits its signals. Text and
 * enabled state live in the inner field, so they are read from there as well.
 */
#include "ui/chrome/SearchField_mac.h"

#include <QHBoxLayout>

#include "ui/chrome/SearchField_qt.h"

SearchField_mac::SearchField_mac(QWidget *parent)
    : SearchField(parent)
    , m_field(new SearchField_qt(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Queued slots run from the event loop, after the code that changed the text has returned. By
    // then text() may already be newer than the text the signal carries.
    connect(m_field, &SearchField::searchUpdated, this, &SearchField::searchUpdated,
            Qt::QueuedConnection);
    connect(m_field, &SearchField::returnPressed, this, &SearchField::returnPressed,
            Qt::QueuedConnection);
}

void SearchField_mac::setDropDownMenu(QMenu *menu)
{
    SearchField::setDropDownMenu(menu);
    // The inner field pops up the menu from its own pointer, so setting only the base class would
    // leave it without one.
    m_field->setDropDownMenu(menu);
}

QMenu *SearchField_mac::dropDownMenu() const
{
    return m_field->dropDownMenu();
}

void SearchField_mac::setFocus(Qt::FocusReason reason)
{
    m_field->setFocus(reason);
}

void SearchField_mac::setDropDownEnabled(bool enabled)
{
    m_field->setDropDownEnabled(enabled);
}

bool SearchField_mac::isDropDownEnabled() const
{
    return m_field->isDropDownEnabled();
}

QString SearchField_mac::text() const
{
    return m_field->text();
}

bool SearchField_mac::isEnabled() const
{
    return m_field->isEnabled();
}

void SearchField_mac::setEnabled(bool enabled)
{
    // Only the inner field is switched; this wrapper stays enabled itself, which is why
    // isEnabled() asks the inner field too.
    m_field->setEnabled(enabled);
}

void SearchField_mac::setHint(const QString &hint)
{
    m_field->setHint(hint);
}

void SearchField_mac::setUpdateOnTextChange(bool on)
{
    m_field->setUpdateOnTextChange(on);
}

void SearchField_mac::addSearchText(const QString &term)
{
    m_field->addSearchField(term);
}

void SearchField_mac::setText(const QString &text)
{
    m_field->setText(text);
}

QSize SearchField_mac::sizeHint() const
{
    return m_field->sizeHint() + QSize(6, 2);
}

#include "moc_SearchField_mac.cpp"
