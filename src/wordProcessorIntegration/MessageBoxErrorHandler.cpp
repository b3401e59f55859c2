#include "MessageBoxErrorHandler.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "libCorvanta/StringUtils.h"
#include "ui/dialogs/MessageDialog.h"

namespace {

// What a box shows of a text from a document: laying out a long one takes
// seconds of the window thread (a second for 64 Ki characters), and a
// plug-in request may carry hundreds of thousands. The text itself is kept
// whole.
const int messageBoxErrorHandlerShownLength = 1000;

QString messageBoxErrorHandlerShown(const QString &text)
{
    return StringUtils::elideText(text, messageBoxErrorHandlerShownLength);
}

QString messageBoxErrorHandlerText(const char *text)
{
    return QCoreApplication::translate("MessageBoxErrorHandler", text);
}

// No parent and on top: the word processor holds the focus meanwhile.
void prepareMessageBoxErrorHandlerBox(QMessageBox *box)
{
    box->setWindowTitle(messageBoxErrorHandlerText("Corvanta Dorazer"));
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
}

void prepareManualEditBox(QMessageBox *box, const QString &displayedText,
                          const QString &formattedText)
{
    prepareMessageBoxErrorHandlerBox(box);
    box->setText(messageBoxErrorHandlerText("Keep Citation Edit?"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
            messageBoxErrorHandlerText("The citation '%1' has been manually edited.\n\nDo you "
                                       "want to keep this manual edit or revert to the "
                                       "automatically formatted version: '%2'?")
                    .arg(messageBoxErrorHandlerShown(displayedText),
                         messageBoxErrorHandlerShown(formattedText)));
    // The texts come from the document: never read as markup.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Yes)->setText(messageBoxErrorHandlerText("Keep Manual Edit"));
    box->button(QMessageBox::No)->setText(messageBoxErrorHandlerText("Undo Manual Edit"));
}

} // namespace

MessageBoxErrorHandler::MessageBoxErrorHandler() = default;

MessageBoxErrorHandler::~MessageBoxErrorHandler() = default;

void MessageBoxErrorHandler::reportError(int citationIndex, const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    prepareMessageBoxErrorHandlerBox(&box);
    box.setDefaultButton(QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    // The message can carry document or style text: escaped before it
    // becomes rich text.
    QString details = StringUtils::elideText(message, 2 * messageBoxErrorHandlerShownLength)
                              .toHtmlEscaped();
    details.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    box.setText(messageBoxErrorHandlerText("Problem formatting citation #%1")
                        .arg(citationIndex + 1)
                + QLatin1String("<p>") + details);
    box.exec();
}

void MessageBoxErrorHandler::reportMissingStyle(const QString &styleId)
{
    MessageDialog box(QMessageBox::Warning, QString(),
                      messageBoxErrorHandlerText("The following style is not available:\n%1\n\n"
                                                 "Please choose an alternative.")
                              .arg(styleId),
                      QMessageBox::Ok);
    prepareMessageBoxErrorHandlerBox(&box);
    // A style id comes from the document: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

bool MessageBoxErrorHandler::confirmManualEdit(const QString &displayedText,
                                               const QString &formattedText)
{
    MessageDialog box(QMessageBox::Question, QString(), QString(),
                      QMessageBox::Yes | QMessageBox::No);
    prepareManualEditBox(&box, displayedText, formattedText);
    box.exec();
    // The window's close control ends the box without a button: not a yes.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

std::function<void()> MessageBoxErrorHandler::askManualEdit(const QString &displayedText,
                                                            const QString &formattedText,
                                                            const ManualEditAnswer &answered)
{
    auto *box = new MessageDialog(QMessageBox::Question, QString(), QString(),
                                  QMessageBox::Yes | QMessageBox::No);
    prepareManualEditBox(box, displayedText, formattedText);
    box->setModal(false);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, [box, answered] {
        answered(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->show();
    const QPointer<MessageDialog> asked(box);
    return [asked] {
        if (!asked)
            return;
        QObject::disconnect(asked, &QDialog::finished, nullptr, nullptr);
        asked->close();
    };
}
