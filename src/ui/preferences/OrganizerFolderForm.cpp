/*
 * Edits the organiser folder in a line edit and keeps a changed flag that the page holding it can
 * query. Text changes from typing, the chooser or code go through textChanged to markAsChanged,
 * which also disables the tidy button; loadSettings and saveSettings clear the flag and may enable
 * the button again. The edit shows native separators, while currentPath converts to the form given
 * to the organiser.
 */
#include "ui/preferences/OrganizerFolderForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QUrl>

#include "organizer/Organizer.h"
#include "shared/settings/Locations.h"
#include "shared/system/DesktopServices.h"
#include "ui_OrganizerFolderForm.h"

OrganizerFolderForm::OrganizerFolderForm(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_OrganizerFolderFormClass)
{
    m_ui->setupUi(this);
    connect(m_ui->storageLocationButton, &QPushButton::clicked, this,
            &OrganizerFolderForm::selectFolder);
    connect(m_ui->storageLocationEdit, &QLineEdit::textChanged, this,
            &OrganizerFolderForm::folderUpdated);
    connect(m_ui->storageLocationEdit, &QLineEdit::textChanged, this,
            &OrganizerFolderForm::markAsChanged);
    connect(m_ui->storageLocationEdit, &QLineEdit::editingFinished, this,
            &OrganizerFolderForm::normalisePath);
    connect(m_ui->tidyButton, &QPushButton::clicked, this, &OrganizerFolderForm::tidyButtonClicked);
    if (Locations::portableMode()) {
        // The portable program keeps its files beside itself.
        m_ui->storageLocationEdit->setEnabled(false);
        m_ui->storageLocationButton->setEnabled(false);
    }
    connect(m_ui->openFolderLink, &QLabel::linkActivated, this, &OrganizerFolderForm::openFolder);
    updateOpenFolderLink();
}

OrganizerFolderForm::~OrganizerFolderForm()
{
    delete m_ui;
}

QString OrganizerFolderForm::currentPath() const
{
    // For example, "/docs//a/../b/" becomes "/docs/b".
    return QDir::cleanPath(QDir::fromNativeSeparators(m_ui->storageLocationEdit->text()));
}

void OrganizerFolderForm::updateOpenFolderLink()
{
    const QString text = tr("View in Finder");
    // A disabled row shows plain underlined text, so there is no link to activate.
    if (isEnabled())
        m_ui->openFolderLink->setText(
                QStringLiteral("<a href=\"corvanta://open\">%1</a>").arg(text));
    else
        m_ui->openFolderLink->setText(QStringLiteral("<u>%1</u>").arg(text));
}

bool OrganizerFolderForm::isChanged() const
{
    return m_changed;
}

void OrganizerFolderForm::setChanged(bool changed)
{
    m_changed = changed;
    // The button comes back only when the organiser copies files to its folder and no edit is
    // pending. Passing true does not disable it; markAsChanged does that.
    if (m_organizerEnabled && !changed)
        m_ui->tidyButton->setEnabled(true);
}

bool OrganizerFolderForm::event(QEvent *event)
{
    // This also arrives when a parent is enabled or disabled, so the link follows the page's
    // state.
    if (event->type() == QEvent::EnabledChange)
        updateOpenFolderLink();
    return QWidget::event(event);
}

void OrganizerFolderForm::openFolder()
{
    DesktopServices::openUrl(QUrl::fromLocalFile(currentPath()));
}

void OrganizerFolderForm::normalisePath()
{
    const QString path = QDir::toNativeSeparators(currentPath());
    // Setting equal text would still move the cursor and clear the undo history.
    if (path != m_ui->storageLocationEdit->text())
        m_ui->storageLocationEdit->setText(path);
}

void OrganizerFolderForm::loadSettings(Organizer *organizer)
{
    m_organizerEnabled = organizer->copyToCollectionEnabled();
    QString location = organizer->organizerLocation();
    if (location.isEmpty())
        location = organizer->defaultOrganizerLocation();
    // A relative location, as portable mode stores it, lies beside the program.
    location = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(location);
    m_ui->storageLocationEdit->setText(QDir::toNativeSeparators(location));
    normalisePath();
    // Has to come after setText, which runs markAsChanged through textChanged.
    setChanged(false);
}

void OrganizerFolderForm::saveSettings(Organizer *organizer)
{
    normalisePath();
    // Portable mode stores the path relative to the program: with the program in /apps/c, the
    // folder /apps/c/docs is stored as "docs", which loadSettings turns back into the full path.
    if (Locations::portableMode())
        organizer->setOrganizerLocation(
                QDir(QCoreApplication::applicationDirPath()).relativeFilePath(currentPath()));
    else
        organizer->setOrganizerLocation(currentPath());
    setChanged(false);
    emit formChanged();
}

void OrganizerFolderForm::markAsChanged()
{
    m_changed = true;
    m_ui->tidyButton->setEnabled(false);
    emit formChanged();
}

void OrganizerFolderForm::selectFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Select Corvanta Documents Folder"), Locations::documentsLocation(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;
    m_ui->storageLocationEdit->setText(QDir::toNativeSeparators(folder));
    // textChanged stays silent when the chosen folder is the text already shown, so the change is
    // recorded here as well.
    m_changed = true;
    m_ui->tidyButton->setEnabled(false);
    emit formChanged();
}

#include "moc_OrganizerFolderForm.cpp"
