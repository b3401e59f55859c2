/*
 * Connects the application to a Zotero web account, keeps two options for it and runs exports
 * behind a progress dialog. Each connection attempt gets a fresh authenticator, whose signals lead
 * to the browser, to a refreshed page or to a failure text, while a timer limits the wait for the
 * first answer. The page's look follows from whether credentials are stored, so the handlers end
 * in the same refresh method. The export starter, folder chooser, time-out and running worker are
 * process-wide statics shared by all pages. The sync flag lives in the data store, the linked
 * folder in the global settings.
 */
#include "ui/preferences/ZoteroApiConfiguration.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "data/DataStore.h"
#include "importExport/ZoteroAuthenticator.h"
#include "network/NetworkAccess.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellNotifier.h"
#include "services/farewell/FarewellService.h"
#include "services/farewell/Fareweller.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/system/DesktopServices.h"
#include "ui_ZoteroApiConfiguration.h"

namespace {

// A new export on a thread of its own. It starts once the caller's event
// loop runs again: the page connects to the notifier first, so that a run
// that ends at once (no credentials, say) still closes its progress dialog.
// The deferred call and then the export thread keep the worker alive.
std::weak_ptr<Fareweller> &runningZoteroExport()
{
    // A weak pointer, so remembering the worker does not prolong its life: once the export has let
    // go of it, lock() gives null and a late cancel does nothing. A further export simply replaces
    // the entry.
    static std::weak_ptr<Fareweller> worker;
    return worker;
}

QObject *startZoteroExport()
{
    std::shared_ptr<Fareweller> worker = FarewellService::instance()->createWorker();
    runningZoteroExport() = worker;
    FarewellNotifier *notifier = worker->notifier();
    // The notifier is the context object, so the call runs on the notifier's thread and is dropped
    // if the notifier is destroyed before the event loop gets to it.
    QTimer::singleShot(0, notifier, [worker]() { worker->start(); });
    return notifier;
}

ZoteroApiConfiguration::ExportStarter &zoteroExportStarter()
{
    // Empty until setExportStarter() assigns through the returned reference; an empty
    // std::function tests as false, which makes onExport() fall back to startZoteroExport().
    static ZoteroApiConfiguration::ExportStarter starter;
    return starter;
}

ZoteroApiConfiguration::FolderChooser &zoteroFolderChooser()
{
    static ZoteroApiConfiguration::FolderChooser chooser;
    return chooser;
}

QString storedLinkedFolder()
{
    // Held with forward slashes, as saveSettings() writes it. Code that shows it converts to
    // native separators, and code that compares it converts the field's text back first.
    return Settings::global()->value(Settings::Zotero_LinkedAttachmentsFolder).toString();
}

// Without a network the request for the first token may wait for the
// network's own time-outs, a minute or more, with nothing to show for it.
int &zoteroConnectTimeout()
{
    // In milliseconds, so 15 seconds. It is read when CONNECT is pressed; a change does not touch
    // a wait already running.
    static int timeout = 15000;
    return timeout;
}

} // namespace

ZoteroApiConfiguration::ZoteroApiConfiguration(QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui_ZoteroApiConfiguration)
    , m_connectTimer(new QTimer(this))
{
    m_ui->setupUi(this);
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &ZoteroApiConfiguration::connectTimedOut);
    connect(m_ui->leftButton, &QPushButton::clicked, this,
            &ZoteroApiConfiguration::onConnectDisconnectPressed);
    connect(m_ui->rightButton, &QPushButton::clicked, this,
            &ZoteroApiConfiguration::importRequested);
    connect(m_ui->keepInSyncCheck, &QCheckBox::toggled, this, &ZoteroApiConfiguration::formChanged);
    connect(m_ui->farRightButton, &QPushButton::clicked, this, &ZoteroApiConfiguration::onExport);
    connect(m_ui->linkedFolderButton, &QPushButton::clicked, this,
            &ZoteroApiConfiguration::chooseLinkedFolder);
    connect(m_ui->linkedFolderEdit, &QLineEdit::textChanged, this,
            &ZoteroApiConfiguration::formChanged);
    // The edit is already wired to formChanged, so filling in a stored folder emits that signal
    // from within the constructor.
    m_ui->linkedFolderEdit->setText(QDir::toNativeSeparators(storedLinkedFolder()));
    m_ui->keepInSyncCheck->hide();
    m_ui->warningLabel->hide();
    // Has to come before onConfigureUi(), which dereferences the authenticator; the pointer is
    // null until this call.
    configureAuth();
    onConfigureUi();
}

ZoteroApiConfiguration::~ZoteroApiConfiguration()
{
    // The generated class is no QObject and has no parent to delete it. The widgets it points to
    // are children of the page and go with it, as do the timer and the authenticator.
    delete m_ui;
}

bool ZoteroApiConfiguration::isChanged() const
{
    // Compares with the stored values instead of keeping a flag, so undoing an edit by hand makes
    // the page unchanged again. On Windows a stored "C:/Zotero" shows as "C:\Zotero" and is turned
    // back before comparing; blanks around the text do not count.
    return m_ui->keepInSyncCheck->isChecked() != m_authenticator->readZoteroApiSyncEnabled()
            || QDir::fromNativeSeparators(m_ui->linkedFolderEdit->text().trimmed())
            != storedLinkedFolder();
}

QString ZoteroApiConfiguration::label() const
{
    return tr("Zotero");
}

void ZoteroApiConfiguration::receivedOAuth1Callback(const QString &url)
{
    // Goes to whichever authenticator is current: if CONNECT was pressed again in the meantime,
    // that is the new one and not the one that opened the browser.
    m_authenticator->setReceveidOAuth1Callback(url);
}

void ZoteroApiConfiguration::showWarningMessage(const QString &text)
{
    m_ui->warningLabel->setText(text);
    m_ui->warningLabel->show();
}

void ZoteroApiConfiguration::hideWarningMessage()
{
    m_ui->warningLabel->hide();
}

void ZoteroApiConfiguration::writeZoteroApiSyncEnabled(bool enabled)
{
    // While no data store is there, the value is dropped and the caller is not told.
    if (const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore())
        store->writeSetting(Settings::Zotero_ApiSyncEnabled, enabled);
}

void ZoteroApiConfiguration::setExportStarter(const ExportStarter &starter)
{
    zoteroExportStarter() = starter;
}

void ZoteroApiConfiguration::setFolderChooser(const FolderChooser &chooser)
{
    zoteroFolderChooser() = chooser;
}

void ZoteroApiConfiguration::chooseLinkedFolder()
{
    const QString current = QDir::fromNativeSeparators(m_ui->linkedFolderEdit->text().trimmed());
    const QString start = current.isEmpty() ? QDir::homePath() : current;
    const FolderChooser &chooser = zoteroFolderChooser();
    const QString chosen = chooser
            ? chooser(this, start)
            : QFileDialog::getExistingDirectory(this, tr("Folder of linked Zotero files"), start);
    // An empty answer means the dialog was cancelled and leaves the field alone. A chosen folder
    // only fills the field, which emits formChanged; it is stored by saveSettings().
    if (!chosen.isEmpty())
        m_ui->linkedFolderEdit->setText(QDir::toNativeSeparators(chosen));
}

void ZoteroApiConfiguration::setConnectTimeout(int milliseconds)
{
    zoteroConnectTimeout() = milliseconds;
}

void ZoteroApiConfiguration::configureAuth()
{
    // Every connection starts over: the grant of an earlier one is dropped,
    // and so is what it reports while it goes.
    if (m_authenticator)
        m_authenticator->disconnect(this);
    // On the first call the pointer is null and the delete does nothing. Later it removes the old
    // authenticator at once, and the QPointer clears itself.
    delete m_authenticator.data();
    m_authenticator = new ZoteroAuthenticator(NetworkAccess::sharedNetworkAccess(), this);
    connect(m_authenticator.data(), &ZoteroAuthenticator::authenticationFailed, this,
            &ZoteroApiConfiguration::authorizationFailed);
    connect(m_authenticator.data(), &ZoteroAuthenticator::authorizationSucceeded, this,
            &ZoteroApiConfiguration::onConfigureUi);
    connect(m_authenticator.data(), &ZoteroAuthenticator::authorizeWithBrowser, this,
            &ZoteroApiConfiguration::onAuthorizeWithBrowser);
}

void ZoteroApiConfiguration::onConfigureUi()
{
    const bool connected = m_authenticator->settingsHaveCredentials();
    m_ui->leftButton->setText(connected ? tr("DISCONNECT") : tr("CONNECT"));
    m_ui->rightButton->setEnabled(connected);
    m_ui->farRightButton->setEnabled(connected);
    m_ui->keepInSyncCheck->setEnabled(connected);
    // Without credentials the box is unchecked whatever flag is stored. Setting it emits
    // formChanged only when the state really changes.
    m_ui->keepInSyncCheck->setChecked(connected && m_authenticator->readZoteroApiSyncEnabled());
}

void ZoteroApiConfiguration::onConnectDisconnectPressed()
{
    if (m_authenticator->settingsHaveCredentials()) {
        // Forgetting the account does not wait for the dialog's OK.
        m_authenticator->deleteCredentialsFromSettings();
        m_authenticator->forgetCredentials();
        m_authenticator->writeZoteroApiSyncEnabled(false);
        onConfigureUi();
        return;
    }
    configureAuth();
    LOG << "Zotero: connecting to the Zotero web site";
    m_ui->errorDescription->setText(tr("Connecting to Zotero..."));
    // Started before the request, so that an answer given during that call finds a running timer
    // to stop; started afterwards, it would still fire and discard the attempt. Starting it again
    // restarts the full wait.
    m_connectTimer->start(zoteroConnectTimeout());
    m_authenticator->getCredentialsFromApiAndSave();
}

void ZoteroApiConfiguration::connectTimedOut()
{
    LOG << "Zotero: no answer from the Zotero web site within" << zoteroConnectTimeout()
        << "ms, connecting given up";
    // A fresh authoriser: the late answer of the abandoned one goes nowhere.
    configureAuth();
    m_ui->errorDescription->setText(
            tr("Zotero could not be reached. Please check your internet connection and try "
               "again."));
    onConfigureUi();
}

void ZoteroApiConfiguration::authorizationFailed()
{
    m_connectTimer->stop();
    LOG << "Zotero: authorization failed";
    m_ui->errorDescription->setText(tr("Authorization with Zotero failed. Please try again.\nIf "
                                       "it keeps failing contact Corvanta Support."));
    // Written before the refresh below, which reads the sync flag again.
    writeZoteroApiSyncEnabled(false);
    onConfigureUi();
}

void ZoteroApiConfiguration::onAuthorizeWithBrowser(const QUrl &url)
{
    // The site answered: the rest is up to the user in the browser.
    m_connectTimer->stop();
    m_ui->errorDescription->clear();
    DesktopServices::openUrl(url);
}

void ZoteroApiConfiguration::onExport()
{
    // Climbs to the nearest enclosing dialog, so that the modal progress dialog sits on top of the
    // preferences. If the page is in no dialog, the loop ends with null and the progress dialog
    // has no parent.
    QWidget *owner = parentWidget();
    while (owner && !qobject_cast<QDialog *>(owner))
        owner = owner->parentWidget();
    auto *progressDialog = new QDialog(owner);
    progressDialog->setModal(true);
    progressDialog->setWindowTitle(tr("Exporting"));
    auto *layout = new QVBoxLayout(progressDialog);
    layout->addWidget(new QLabel(tr("Exporting to Zotero"), progressDialog));
    auto *progressBar = new QProgressBar(progressDialog);
    layout->addWidget(progressBar);
    // Cancel (or Escape) ends the export at once; it then reports the
    // cancel and says done, which removes the dialog.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, progressDialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, progressDialog, &QDialog::reject);
    connect(progressDialog, &QDialog::rejected, progressDialog, [] {
        if (const std::shared_ptr<Fareweller> worker = runningZoteroExport().lock())
            worker->cancel();
    });
    // show() returns at once, unlike exec(), so the export can be started and its signals
    // connected below while the dialog is already up.
    progressDialog->show();

    const ExportStarter &starter = zoteroExportStarter();
    // The notifier is known only as a QObject, hence the connections by signature text below: a
    // signal renamed on the other side shows up as a run-time warning, not as a compile error.
    QObject *notifier = starter ? starter() : startZoteroExport();
    if (!notifier) {
        // With no notifier there is no done() to remove the dialog, so it is deleted here, before
        // the error box opens.
        delete progressDialog;
        onReportExportError(tr("The export to Zotero could not start."));
        return;
    }
    // The notifier reports on this thread. The boxes open from events of
    // their own, never inside its signals.
    connect(notifier, SIGNAL(progressRange(int, int)), progressBar, SLOT(setRange(int, int)),
            Qt::QueuedConnection);
    connect(notifier, SIGNAL(progressValue(int)), progressBar, SLOT(setValue(int)),
            Qt::QueuedConnection);
    connect(notifier, SIGNAL(error(QString)), this, SLOT(onReportExportError(QString)),
            Qt::QueuedConnection);
    connect(notifier, SIGNAL(success(QString)), this, SLOT(onExportSuccess(QString)),
            Qt::QueuedConnection);
    // Can be direct because deleteLater() only posts the deletion; the dialog is not destroyed
    // inside the signal.
    connect(notifier, SIGNAL(done()), progressDialog, SLOT(deleteLater()), Qt::DirectConnection);
}

void ZoteroApiConfiguration::onReportExportError(const QString &err)
{
    QMessageBox::critical(window(), tr("Error while exporting"), err, QMessageBox::Ok);
}

void ZoteroApiConfiguration::onExportSuccess(const QString &text)
{
    QMessageBox::information(window(), tr("Zotero export success"), text, QMessageBox::Ok);
}

void ZoteroApiConfiguration::loadSettings()
{
    m_ui->keepInSyncCheck->setChecked(m_authenticator->readZoteroApiSyncEnabled());
    m_ui->linkedFolderEdit->setText(QDir::toNativeSeparators(storedLinkedFolder()));
    // Runs last because it has the final word on the check box: it clears it when no credentials
    // are stored.
    onConfigureUi();
}

bool ZoteroApiConfiguration::saveSettings()
{
    writeZoteroApiSyncEnabled(m_ui->keepInSyncCheck->isChecked());
    // Kept as the user gave it: the sync resolves links in it each pass.
    Settings::global()->setValue(
            Settings::Zotero_LinkedAttachmentsFolder,
            QDir::fromNativeSeparators(m_ui->linkedFolderEdit->text().trimmed()));
    // Emitted after both writes, so that a listener that calls isChanged() compares with the
    // values just saved.
    emit formChanged();
    emit settingsSaved();
    return true;
}

#include "moc_ZoteroApiConfiguration.cpp"
