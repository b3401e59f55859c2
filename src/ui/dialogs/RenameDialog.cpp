#include "ui/dialogs/RenameDialog.h"

#include <QPushButton>

#include "ui/preferences/OrganizerForm.h"
#include "ui_RenameDialog.h"

RenameDialog::RenameDialog(Organizer *organizer, const QList<Document::Pointer> &documents,
                           QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui_RenameDialogClass)
{
    m_ui->setupUi(this);
    m_ui->renameForm->setOrganizer(organizer);
    m_ui->renameForm->setDocuments(documents);
    m_ui->renameForm->setFormType(OrganizerForm::RenameFilesForm);
    m_ui->renameForm->loadSettings();
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint);

    QPushButton *ok = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    connect(m_ui->renameForm, &OrganizerForm::schemeIsValid, ok, &QWidget::setEnabled);
    // The queued job runs on to its end on the organiser's thread.
    connect(this, &QDialog::accepted, m_ui->renameForm, &OrganizerForm::renameFiles);
    ok->setEnabled(false);
    m_ui->renameForm->updateExample();
    adjustSize();
}

RenameDialog::~RenameDialog()
{
    delete m_ui;
}

OrganizerForm *RenameDialog::renameForm() const
{
    return m_ui->renameForm;
}

#include "moc_RenameDialog.cpp"
