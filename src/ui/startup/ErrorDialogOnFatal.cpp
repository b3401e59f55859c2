#include "ui/startup/ErrorDialogOnFatal.h"

#include <QCoreApplication>
#include <QString>

#include <cstdlib>

#include "ui/dialogs/MessageDialog.h"

namespace {

bool errorDialogOnFatalInstalled = false;
QtMessageHandler errorDialogOnFatalPrevious = nullptr;

} // namespace

void outputMessage(const char *text)
{
    qt_message_output(QtDebugMsg, QMessageLogContext(), QString::fromLatin1(text));
}

void ErrorDialogOnFatal::errorDialogOnFatal()
{
    if (errorDialogOnFatalInstalled)
        return;
    errorDialogOnFatalInstalled = true;
    errorDialogOnFatalPrevious = qInstallMessageHandler(&ErrorDialogOnFatal::messageHandler);
}

void ErrorDialogOnFatal::messageHandler(QtMsgType type, const QMessageLogContext &context,
                                        const QString &message)
{
    Q_UNUSED(context)
    // The earlier handler gets the text first, in its own place, so that
    // nothing it prints comes back here. Called directly: Qt writes a message
    // raised inside a handler straight to standard error, past every handler.
    const QtMessageHandler previous = errorDialogOnFatalPrevious;
    qInstallMessageHandler(previous);
    if (previous)
        previous(QtDebugMsg, QMessageLogContext(), QString::fromLatin1(message.toLatin1()));
    if (type != QtFatalMsg) {
        qInstallMessageHandler(&ErrorDialogOnFatal::messageHandler);
        return;
    }
    MessageDialog dialog(QMessageBox::Warning,
                         QCoreApplication::translate("ErrorDialogOnFatal", "Problem"),
                         QCoreApplication::translate(
                                 "ErrorDialogOnFatal",
                                 "Corvanta has lost some of its marbles and needs to exit. Click "
                                 "'Details' for information the men in white coats would like."),
                         QMessageBox::Ok);
    dialog.setDetailedText(message);
    dialog.exec();
    std::exit(-1);
}
