/*
 * Edits the path of a local Zotero database and the switch for importing from it, and refuses to
 * save a database that cannot be read. initialize() runs on each visit, reloads the fields and
 * wires the signals the first time only. User edits set a changed flag, which loading and a
 * successful save clear again. Saving with the switch on first probes the file with a temporary
 * reader.
 */
#include "ui/preferences/ZoteroCiteULikeForm.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "importExport/ZoteroImportPlugin.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/system/DesktopServices.h"
#include "ui_ZoteroCiteULikeForm.h"

ZoteroCiteULikeForm::ZoteroCiteULikeForm(FolderManagerImport *importer, QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui_ZoteroCiteULikeForm)
    , m_importer(importer)
{
    m_ui->setupUi(this);
}

ZoteroCiteULikeForm::~ZoteroCiteULikeForm()
{
    delete m_ui;
}

bool ZoteroCiteULikeForm::isChanged() const
{
    return m_changed;
}

QString ZoteroCiteULikeForm::label() const
{
    return tr("Zotero");
}

void ZoteroCiteULikeForm::initialize()
{
    // On the first visit this runs before the signals are connected, so filling the fields does
    // not count as an edit.
    loadSettings();
    // The connections below must be made once: repeated on each visit, one edit would call
    // changed() several times.
    if (m_initialized)
        return;
    m_initialized = true;
    // A portable installation moves between machines: a database path of
    // one of them means nothing on the next.
    const bool available = !Locations::portableMode();
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->zoteroSync), static_cast<QWidget *>(m_ui->zoteroPath),
          static_cast<QWidget *>(m_ui->browseZoteroFile),
          static_cast<QWidget *>(m_ui->zoteroLabel)})
        control->setEnabled(available);
    connect(m_ui->zoteroPath, &QLineEdit::textChanged, this, &ZoteroCiteULikeForm::changed);
    // clicked, not toggled: it fires for the user's own clicks and not for the setChecked() calls
    // in loadSettings() and saveSettings().
    connect(m_ui->zoteroSync, &QGroupBox::clicked, this, &ZoteroCiteULikeForm::changed);
    connect(m_ui->browseZoteroFile, &QPushButton::clicked, this,
            &ZoteroCiteULikeForm::selectZoteroFile);
}

void ZoteroCiteULikeForm::loadSettings()
{
    Settings *settings = Settings::global();
    QString path = settings->value(Settings::Zotero_SqliteFilePath).toString();
    // Nothing saved yet: a database found on this machine is offered instead. It is only shown,
    // and gets stored when the page is saved.
    if (path.isEmpty())
        path = ZoteroImportPlugin::findZoteroDatabase();
    m_ui->zoteroPath->setText(QDir::toNativeSeparators(path));
    m_ui->zoteroSync->setChecked(settings->value(Settings::Zotero_SyncEnabled).toBool());
    // Must stay last: on later visits a differing path makes setText() run changed(), which sets
    // the flag.
    m_changed = false;
}

void ZoteroCiteULikeForm::changed()
{
    m_changed = true;
    emit formChanged();
}

void ZoteroCiteULikeForm::selectZoteroFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Select zotero.sqlite file"),
                                                      m_ui->zoteroPath->text(),
                                                      tr("Zotero file (zotero.sqlite)"));
    if (!file.isEmpty())
        m_ui->zoteroPath->setText(QDir::toNativeSeparators(file));
}

void ZoteroCiteULikeForm::openUrl(const QString &link)
{
    DesktopServices::openUrl(QUrl(link));
}

QString ZoteroCiteULikeForm::databaseProblem(const QString &path) const
{
    QFile file(path);
    // Opened here because the reader is handed the QFile itself; the file closes when the object
    // goes out of scope.
    if (!QFileInfo(path).isReadable() || !file.open(QIODevice::ReadOnly))
        return tr("Selected Zotero file is not readable");
    // A reader of its own: it works on a copy that it removes again.
    ZoteroImportPlugin reader;
    const bool supported = reader.isDatabaseSupported(&file);
    const int status = reader.getErrorStatus();
    reader.closeDatabase();
    if (supported)
        return QString();
    // A positive status is reported as the database version, so 130 reads "Database version 130".
    // Zero or a negative number counts as a read error and is quoted as the error status.
    if (status > 0)
        return tr("The selected file was created by a version of Zotero which is not currently "
                  "supported (Database version %1).")
                .arg(status);
    return tr("There was a problem reading the Zotero database file.\nPlease, report to "
              "Corvanta at %1 including the error status %2.")
            .arg(QStringLiteral("support@corvanta.com"))
            .arg(status);
}

bool ZoteroCiteULikeForm::saveSettings()
{
    const QString path = m_ui->zoteroPath->text();
    // The file is checked only when the import is on. With it off, any path is stored, even an
    // empty or unreadable one.
    if (m_ui->zoteroSync->isChecked()) {
        const QString problem = databaseProblem(QDir::fromNativeSeparators(path));
        if (!problem.isEmpty()) {
            QMessageBox::warning(this, tr("Corvanta Dorazer"), problem, QMessageBox::Ok);
            // Nothing has been written at this point, and the changed flag stays as it was. With
            // the switch now off, saving again skips the check and stores the path.
            m_ui->zoteroSync->setChecked(false);
            return false;
        }
    }
    Settings *settings = Settings::global();
    settings->setValue(Settings::Zotero_SqliteFilePath, path);
    settings->setValue(Settings::Zotero_SyncEnabled, m_ui->zoteroSync->isChecked());
    // Cleared before the signals, so that a listener asking isChanged() gets false.
    m_changed = false;
    emit formChanged();
    emit settingsSaved();
    return true;
}

#include "moc_ZoteroCiteULikeForm.cpp"
