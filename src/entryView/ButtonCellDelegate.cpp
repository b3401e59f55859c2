/*
 * Keeps one button and refits it to the row it shows: onUpdateEntry stores the position that
 * pushed later reports. onInit has to run first, since onUpdateEntry uses the button without a
 * check.
 */
#include "entryView/ButtonCellDelegate.h"

#include <QPushButton>

#include "entryView/DelegateIcon.h"

ButtonCellDelegate::ButtonCellDelegate(const QString &iconPath)
    : m_iconPath(iconPath)
{
    m_centerWidget = false;
}

// The button belongs to the parent widget given to onInit.
ButtonCellDelegate::~ButtonCellDelegate() = default;

QWidget *ButtonCellDelegate::widget()
{
    return m_button;
}

void ButtonCellDelegate::pushed()
{
    emit buttonPushed(m_entryRow, m_entryColumn);
}

void ButtonCellDelegate::onInit(QWidget *parent, QTableView *)
{
    m_button = new QPushButton(QString(), parent);
    const QIcon icon = delegateIcon(m_iconPath);
    if (!icon.isNull()) {
        // The flat look depends on the constructor's icon alone; later rows replace the icon but
        // not this setting.
        m_button->setFlat(true);
        m_button->setIcon(icon);
    }
    connect(m_button, &QPushButton::released, this, &ButtonCellDelegate::pushed);
}

void ButtonCellDelegate::onUpdateEntry(const Entry &entry, int row, int column)
{
    m_button->setIcon(entry.icon());
    m_button->setVisible(!entry.icon().isNull());
    m_entryRow = row;
    m_entryColumn = column;
}

#include "moc_ButtonCellDelegate.cpp"
