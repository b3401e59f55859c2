#include "InputDialogPasswordProvider.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QThread>

#include "shared/log/ApplicationLog.h"

InputDialogPasswordProvider::InputDialogPasswordProvider(QWidget *parent)
    : m_parent(parent)
{ }

QString InputDialogPasswordProvider::requestPassword(const QString &fileName, bool *ok)
{
    // A prompt is a widget, which only the GUI thread may make: elsewhere the
    // file stays locked, as if the user had cancelled.
    const QCoreApplication *application = QCoreApplication::instance();
    if (!qobject_cast<const QApplication *>(application)
        || QThread::currentThread() != application->thread()) {
        LOG << "No password prompt outside the GUI thread: the PDF stays locked" << fileName;
        if (ok)
            *ok = false;
        return QString();
    }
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
