#include "InputDialogPasswordProvider.h"

#include <QInputDialog>
#include <QLineEdit>

InputDialogPasswordProvider::InputDialogPasswordProvider(QWidget *parent)
    : m_parent(parent)
{ }

QString InputDialogPasswordProvider::requestPassword(const QString &fileName, bool *ok)
{
    Q_UNUSED(fileName)
    bool accepted = false;
    const QString password = QInputDialog::getText(
            m_parent, QObject::tr("Enter Password"),
            QObject::tr(
                    "This PDF file is password protected. Please enter the password to open it."),
            QLineEdit::Password, QString(), &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? password : QString();
}
