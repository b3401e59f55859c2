#include "ResetDialog.h"

#include <QPushButton>
#include <QUrl>

#include "data/DataRescue.h"
#include "shared/account/WebSiteLink.h"
#include "shared/application/IStartupManager.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "ui/links/LinkHandler.h"
#include "ui_ResetDialog.h"

ResetDialog *ResetDialog::create(DialogType type, QWidget *mainWindow, RemoteDataStore *store)
{
    return new ResetDialog(type, mainWindow, store);
}

ResetDialog::ResetDialog(DialogType type, QWidget *mainWindow, RemoteDataStore *store)
    : QDialog(nullptr)
    , m_type(type)
    , m_mainWindow(mainWindow)
    , m_store(store)
    , m_ui(new Ui::ResetDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->label, &QLabel::linkActivated, this, &ResetDialog::openLink);
    m_okButton = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    m_cancelButton = m_ui->buttonBox->button(QDialogButtonBox::Cancel);

    setWindowTitle(tr("Reset Corvanta Dorazer"));
    m_okButton->setText(tr("Delete My Data"));
    m_ui->sourceText->setText(tr("I want to delete all my data"));

    const QUrl libraryPage = WebSiteLink::url(QStringLiteral("/library/"));
    const QString address = libraryPage.toString(QUrl::FullyEncoded).toHtmlEscaped();
    const QString warning
            = tr("<p>Proceeding with reset will DELETE all your local files and will restore your "
                 "library from the cloud. Any other Corvanta local database will also be deleted. "
                 "If you have not synced your library, including files, to the cloud then you "
                 "will lose your library. You can check what you have synced to the cloud by "
                 "visiting %1. </p>")
                      .arg(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    const QString instruction
            = tr("<p>If you are sure you want to delete your local database and reset your data "
                 "from the cloud then type the following in the box below:</p>");
    m_ui->label->setText(warning + instruction);

    m_okButton->setEnabled(false);
    m_ui->label->setFixedWidth(200);
    m_ui->label->setFixedHeight(m_ui->label->heightForWidth(200));
    connect(m_ui->lineEdit, &QLineEdit::textChanged, this, &ResetDialog::checkConfirmationText);
}

ResetDialog::~ResetDialog()
{
    delete m_ui;
}

void ResetDialog::checkConfirmationText(const QString &text)
{
    const QString typed = text.toLower().simplified();
    const QString expected = m_ui->sourceText->text().toLower().simplified();
    m_okButton->setEnabled(typed == expected);
}

void ResetDialog::openLink(const QString &link)
{
    LinkHandler::openUrl(QUrl(link), LinkHandler::RestoreResetDialog);
}

int ResetDialog::exec()
{
    if (!Settings::global()->value(Settings::General_ResetWithoutWarning).toBool()) {
        const int result = QDialog::exec();
        // Nobody uses the dialog after its one run. Asked for only now: a
        // deletion asked for outside any event loop would happen in the
        // dialog's own loop.
        deleteLater();
        if (result != QDialog::Accepted)
            return 0;
    } else {
        deleteLater();
    }

    if (m_type == ResetFromCloud) {
        IStartupManager *manager = IStartupManager::instance();
        if (!manager) {
            // Nothing would sign out: the caller must not think it did.
            LOG << "Reset requested without a start-up manager";
            return 0;
        }
        manager->signOutAndRestart(true);
    } else {
        DataRescue::reset(Locations::dataLocation());
    }
    return 1;
}

#include "moc_ResetDialog.cpp"
