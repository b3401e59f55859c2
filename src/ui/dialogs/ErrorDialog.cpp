/*
 * Shows a local web page about a problem and feeds it through a JSErrorDetails object that is
 * added to the page's script object as the module "error". The setters only write to that object,
 * so they can be called before the dialog shows. While a lock runs, the Close button is disabled
 * and reject() takes the button's state as the sign to stay open, until a timer enables the button
 * again.
 */
#include "ui/dialogs/ErrorDialog.h"

#include <QPushButton>
#include <QTimer>

#include "data/sync/SyncError.h"
#include "shared/system/SupportLink.h"
#include "shared/settings/ShippedResources.h"
#include "ui/webViews/JSErrorDetails.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/webViews/WebView.h"

ErrorDialog::ErrorDialog(QWidget *parent)
    : WebDialog(parent)
    , m_details(new JSErrorDetails(this))
{
    setButtons(QDialogButtonBox::Close);
    setWindowTitle(tr("Problem Details and Help"));
    // Added before the load starts, so that the object is in place when the page's script runs.
    webView()->corvantaScriptObject()->addModule(QStringLiteral("error"), m_details);
    loadAndResizeToContents(
            WebView::fromLocalFile(ShippedResources::fileName(ShippedResources::SyncErrorPage)));
}

void ErrorDialog::setSummary(const QString &summary)
{
    m_details->setSummary(summary);
    // setError() writes the same support link, so the later of the two calls decides it.
    m_details->setSupportUrl(SupportLink::forError(QStringLiteral("sync"), summary));
}

void ErrorDialog::setDetails(const QString &details)
{
    m_details->setDetails(details);
}

void ErrorDialog::setError(const SyncError &error)
{
    // Stays empty unless the error has an API error and that has an HTTP status; a status of 404
    // is passed on as 404.
    std::optional<int> code;
    if (const Option<ApiError> apiError = error.apiError()) {
        if (const Option<int> status = apiError.value().httpStatus())
            code = status.value();
    }
    m_details->setSupportUrl(SupportLink::forError(QStringLiteral("sync"), error.toString(), code));
}

void ErrorDialog::lockCloseButton(int msecs)
{
    closeButton()->setEnabled(false);
    // The time to read runs from when the dialog shows: loading its page
    // before that may take a while.
    if (!isVisible()) {
        m_pendingLockMsecs = msecs;
        return;
    }
    // Precise: a coarse timer may end the lock a little early.
    QTimer::singleShot(msecs, Qt::PreciseTimer, this, &ErrorDialog::enableCloseButton);
}

void ErrorDialog::showEvent(QShowEvent *event)
{
    WebDialog::showEvent(event);
    if (m_pendingLockMsecs > 0) {
        const int msecs = m_pendingLockMsecs;
        // Reset first, so that a later show event does not start a second lock. The dialog already
        // counts as visible here, so the call below starts the timer.
        m_pendingLockMsecs = 0;
        lockCloseButton(msecs);
    }
}

QPushButton *ErrorDialog::closeButton() const
{
    return button(QDialogButtonBox::Close);
}

void ErrorDialog::load(const QString &name)
{
    loadAndResizeToContents(WebView::fromLocalFile(name));
}

void ErrorDialog::errorDialog(const QString &summary, const QString &details, int lockMsecs,
                              QWidget *parent)
{
    ErrorDialog dialog(parent);
    // Zero means no lock. Passed on before the show, it would disable the button with no timer to
    // follow, as showEvent() acts only on values above zero.
    if (lockMsecs > 0)
        dialog.lockCloseButton(lockMsecs);
    dialog.setSummary(summary);
    dialog.setDetails(details);
    dialog.exec();
}

void ErrorDialog::reject()
{
    // Escape and the window's close control wait for the lock too.
    if (!closeButton()->isEnabled())
        return;
    WebDialog::reject();
}

void ErrorDialog::enableCloseButton()
{
    closeButton()->setEnabled(true);
}

#include "moc_ErrorDialog.cpp"
