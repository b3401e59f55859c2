/*
 * Builds message boxes with an informative text and a minimum width, and runs them. The four
 * static functions differ in their icon and pass the rest to showMessage(), which builds the box
 * on the stack and hands it to execMessageDialog(). That function completes the box and blocks in
 * exec() until the user answers. The width is held by a spacer in the box's grid layout, which
 * setMinimumWidth() adds once and then reuses.
 */
#include "ui/dialogs/MessageDialog.h"

#include <QGridLayout>

#include "ui/dialogs/MessageDialogSpacer.h"

namespace {
constexpr int messageDialogMinimumWidth = 400;
}

MessageDialog::MessageDialog(QWidget *parent)
    : QMessageBox(parent)
{ }

MessageDialog::MessageDialog(QMessageBox::Icon icon, const QString &title, const QString &text,
                             QMessageBox::StandardButtons buttons, QWidget *parent,
                             Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{ }

MessageDialog::~MessageDialog() = default;

// QWidget's function of this name is not virtual, so a call through a QWidget or QMessageBox
// pointer does not come here and leaves the spacer alone.
void MessageDialog::setMinimumWidth(int width)
{
    QMessageBox::setMinimumWidth(width);
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!grid)
        return;
    MessageDialogSpacer *spacer = nullptr;
    // The search stops at the first match. Items that hold widgets return null from spacerItem(),
    // and dynamic_cast gives null for that and for a spacer of another type.
    for (int i = 0; i < grid->count() && !spacer; ++i)
        spacer = dynamic_cast<MessageDialogSpacer *>(grid->itemAt(i)->spacerItem());
    if (!spacer) {
        spacer = new MessageDialogSpacer;
        // rowCount() is read before the item is added, so the spacer gets a new row below the
        // contents, across all columns. The layout takes ownership of it.
        grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A later call resizes the same spacer: 400 and then 500 leave one spacer 500 wide. The layout
    // must be invalidated afterwards to drop its cached sizes.
    spacer->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    grid->invalidate();
}

QMessageBox::StandardButton MessageDialog::information(QWidget *parent, const QString &title,
                                                       const QString &text,
                                                       const QString &informativeText,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return showMessage(Information, parent, title, text, informativeText, buttons, defaultButton);
}

// With the default buttons Escape answers No, since QMessageBox uses the single button of the No
// role for it.
QMessageBox::StandardButton MessageDialog::question(QWidget *parent, const QString &title,
                                                    const QString &text,
                                                    const QString &informativeText,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return showMessage(Question, parent, title, text, informativeText, buttons, defaultButton);
}

QMessageBox::StandardButton MessageDialog::warning(QWidget *parent, const QString &title,
                                                   const QString &text,
                                                   const QString &informativeText,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return showMessage(Warning, parent, title, text, informativeText, buttons, defaultButton);
}

QMessageBox::StandardButton MessageDialog::critical(QWidget *parent, const QString &title,
                                                    const QString &text,
                                                    const QString &informativeText,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return showMessage(Critical, parent, title, text, informativeText, buttons, defaultButton);
}

int MessageDialog::execMessageDialog(MessageDialog *dialog, const QString &informativeText,
                                     QMessageBox::StandardButton defaultButton)
{
    dialog->setInformativeText(informativeText);
    dialog->setDefaultButton(defaultButton);
    // Follows the informative text, so that the spacer is placed in a grid that already holds that
    // text.
    dialog->setMinimumWidth(messageDialogMinimumWidth);
    return dialog->exec();
}

QMessageBox::StandardButton MessageDialog::showMessage(QMessageBox::Icon icon, QWidget *parent,
                                                       const QString &title, const QString &text,
                                                       const QString &informativeText,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    MessageDialog dialog(icon, title, text, buttons, parent,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // For standard buttons exec() returns the value of the button as an int, so the cast just
    // restores its type.
    return static_cast<QMessageBox::StandardButton>(
            execMessageDialog(&dialog, informativeText, defaultButton));
}

#include "moc_MessageDialog.cpp"
