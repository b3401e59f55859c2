/*
 * Shows a yes/no column as a check box and writes clicks back through the view's model. onInit()
 * creates the box, onUpdateEntry() sets it from the entry's text, and clicked() stores the new
 * state at the row and column last given to updateEntry(). The box exists only after init(), which
 * therefore comes before any update.
 */
#include "entryView/CheckboxCellDelegate.h"

#include <QAbstractItemModel>
#include <QPaintEvent>
#include <QPainter>

#include "entryView/DelegateIcon.h"

CheckboxCellDelegate::CustomCheckBox::CustomCheckBox(QWidget *parent, const QString &onIconPath,
                                                     const QString &offIconPath)
    : QCheckBox(parent)
    , m_onIcon(delegateIcon(onIconPath))
    , m_offIcon(delegateIcon(offIconPath))
{
    resize(16, 16);
}

void CheckboxCellDelegate::CustomCheckBox::paintEvent(QPaintEvent *event)
{
    if (m_onIcon.isNull() || m_offIcon.isNull()) {
        QCheckBox::paintEvent(event);
        return;
    }
    // The chosen icon already expresses the checked state, so the icon's own state stays Off.
    QPainter painter(this);
    (isChecked() ? m_onIcon : m_offIcon)
            .paint(&painter, event->rect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

CheckboxCellDelegate::CheckboxCellDelegate(const QString &onIconPath, const QString &offIconPath)
    : m_onIconPath(onIconPath)
    , m_offIconPath(offIconPath)
{ }

// The box belongs to the parent widget given to onInit.
CheckboxCellDelegate::~CheckboxCellDelegate() = default;

QWidget *CheckboxCellDelegate::widget()
{
    return m_checkBox;
}

void CheckboxCellDelegate::clicked(bool on)
{
    QAbstractItemModel *itemModel = model();
    if (!itemModel)
        return;
    itemModel->setData(itemModel->index(row(), column()),
                       on ? QStringLiteral("yes") : QStringLiteral("no"), Qt::EditRole);
}

void CheckboxCellDelegate::onInit(QWidget *parent, QTableView *)
{
    m_checkBox = new CustomCheckBox(parent, m_onIconPath, m_offIconPath);
    connect(m_checkBox, &QCheckBox::clicked, this, &CheckboxCellDelegate::clicked);
}

void CheckboxCellDelegate::onUpdateEntry(const Entry &entry, int, int column)
{
    // setChecked() does not emit clicked(), so showing an entry never writes to the model. Case is
    // ignored: "Yes" also checks the box.
    m_checkBox->setChecked(entry.data(column).toLower() == QLatin1String("yes"));
}

#include "moc_CheckboxCellDelegate.cpp"
