/*
 * Moves the BibTeX options between the form and the open library's setting store. Edits reach
 * setModified() through the widgets' signals, which raises m_changed and announces it; loading and
 * saving lower the flag again. A save writes the store first and then notifies the sync service,
 * so that the service finds the new values. Switching the syncing on or off also enables the
 * dependent options and changes the field lists of the document types.
 */
#include "ui/preferences/BibtexPreferences.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>

#include "data/FieldDescriptor.h"
#include "data/LocalDataStore.h"
#include "data/ServiceScheduler.h"
#include "importExport/BibtexSyncService.h"
#include "importExport/LatexCommandParser.h"
#include "localData/EventUtils.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "ui_BibtexPreferences.h"

namespace BibtexPreferencesStore {

// The open library's setting store, or null while no local library is open.
QSharedPointer<DatabaseSettingStore> current()
{
    // Looked up anew at each load and save, so the page follows a change of library. The cast
    // gives null for a data store of another kind.
    const QSharedPointer<LocalDataStore> store
            = IDatabaseService::instance()->dataStore().dynamicCast<LocalDataStore>();
    return store ? store->settingStore() : QSharedPointer<DatabaseSettingStore>();
}

QString name(Settings::Key key)
{
    return Settings::keyName(key);
}

} // namespace BibtexPreferencesStore

// The signals are connected before the first load, so filling the form already runs the handlers;
// the flag is therefore cleared at the end.
BibtexPreferences::BibtexPreferences(ServiceScheduler *scheduler, EventLog *log, QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_modeGroup(new QButtonGroup(this))
    , m_scheduler(scheduler)
    , m_eventLog(log)
    , m_ui(new Ui_BibtexPreferences)
{
    m_ui->setupUi(this);
    connect(m_ui->escapeSpecialCharsBox, &QCheckBox::toggled, this,
            &BibtexPreferences::setModified);
    connect(m_ui->usePublicationAbbreviationsBox, &QCheckBox::toggled, this,
            &BibtexPreferences::setModified);
    m_modeGroup->addButton(m_ui->singleFileOption);
    m_modeGroup->addButton(m_ui->filePerGroupOption);
    m_modeGroup->addButton(m_ui->filePerDocumentOption);
    connect(m_ui->enableBibtexSyncingBox, &QCheckBox::toggled, this,
            &BibtexPreferences::enabledChanged);
    // This signal reports clicks by the user only, so checking a mode from loadSettings() does not
    // come through here.
    connect(m_modeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &BibtexPreferences::syncModeChanged);
    connect(m_ui->pathEdit, &QLineEdit::textChanged, this, &BibtexPreferences::syncPathChanged);
    connect(m_ui->pathBrowseButton, &QPushButton::clicked, this,
            &BibtexPreferences::selectSyncFolder);
    // Covers the case in which loadSettings() returns early for lack of a store.
    setSyncOptionsEnabled(false);
    loadSettings();
    m_changed = false;
}

BibtexPreferences::~BibtexPreferences()
{
    delete m_ui;
}

bool BibtexPreferences::isChanged() const
{
    return m_changed;
}

QString BibtexPreferences::label() const
{
    return tr("BibTeX");
}

void BibtexPreferences::setSyncOptionsEnabled(bool enabled)
{
    for (QWidget *option :
         {static_cast<QWidget *>(m_ui->singleFileOption),
          static_cast<QWidget *>(m_ui->filePerGroupOption),
          static_cast<QWidget *>(m_ui->filePerDocumentOption),
          static_cast<QWidget *>(m_ui->pathLabel), static_cast<QWidget *>(m_ui->pathEdit),
          static_cast<QWidget *>(m_ui->pathBrowseButton)})
        option->setEnabled(enabled);
}

// Rebuilds each type's list instead of editing it. With fields A, key, B the result is key, A, B
// when visible and A, B when not; leaving out the old entry while copying keeps repeated calls
// from adding the key twice.
void BibtexPreferences::setCitationKeyFieldVisible(bool visible)
{
    for (DocumentEnums::Type type : DocumentEnums::typeIds()) {
        QList<DocumentEnums::Field> fields;
        if (visible)
            fields.append(DocumentEnums::CitationKeyField);
        for (const FieldDescriptor &descriptor : FieldDescriptor::userFieldsForType(type)) {
            if (descriptor.field() != DocumentEnums::CitationKeyField)
                fields.append(descriptor.field());
        }
        FieldDescriptor::setUserFieldsForType(type, fields);
    }
}

void BibtexPreferences::loadSettings()
{
    using namespace BibtexPreferencesStore;
    const QSharedPointer<DatabaseSettingStore> store = current();
    // Without a store the form keeps what it shows, and the changed flag is left alone.
    if (!store)
        return;
    // As the export reads it: on until the user turns it off.
    m_ui->escapeSpecialCharsBox->setChecked(LatexCommandParser::libraryEscapesSpecialChars());
    m_ui->usePublicationAbbreviationsBox->setChecked(
            store->value(name(Settings::Bibtex_UsePublicationAbbreviations), QVariant()).toBool());
    const bool syncing = store->value(name(Settings::BibtexSync_Enabled), QVariant()).toBool();
    m_ui->enableBibtexSyncingBox->setChecked(syncing);
    // Set directly as well, because setChecked() emits toggled() only when the state flips; a box
    // that was already right would not run enabledChanged().
    setSyncOptionsEnabled(syncing);

    const QString mode = store->value(name(Settings::BibtexSync_SyncMode), QVariant()).toString();
    // A button group lets one button go unchecked only while it is not exclusive.
    m_modeGroup->setExclusive(false);
    // The comparison is exact, so a missing or unknown mode leaves all three unchecked, and a save
    // then stores an empty mode.
    m_ui->singleFileOption->setChecked(mode == QLatin1String("SingleFile"));
    m_ui->filePerGroupOption->setChecked(mode == QLatin1String("FilePerGroup"));
    m_ui->filePerDocumentOption->setChecked(mode == QLatin1String("FilePerDocument"));
    m_modeGroup->setExclusive(true);

    m_ui->pathEdit->setText(QDir::toNativeSeparators(
            store->value(name(Settings::BibtexSync_Path), QVariant()).toString()));
    // Has to stay last: the setters above reach setModified() through their signals and would
    // leave a freshly loaded page marked as changed.
    m_changed = false;
}

bool BibtexPreferences::saveSettings()
{
    using namespace BibtexPreferencesStore;
    if (const QSharedPointer<DatabaseSettingStore> store = current()) {
        const QString abbreviations = name(Settings::Bibtex_UsePublicationAbbreviations);
        // Read before the new value is written, or the comparison below would never see a
        // difference and no event would be recorded.
        const bool oldAbbreviations = store->value(abbreviations, QVariant()).toBool();
        const bool newAbbreviations = m_ui->usePublicationAbbreviationsBox->isChecked();
        store->setValue(name(Settings::Bibtex_EscapeSpecialChars),
                        m_ui->escapeSpecialCharsBox->isChecked());
        store->setValue(abbreviations, newAbbreviations);
        store->setValue(name(Settings::BibtexSync_Enabled),
                        m_ui->enableBibtexSyncingBox->isChecked());
        store->setValue(name(Settings::BibtexSync_Path), m_ui->pathEdit->text());
        if (oldAbbreviations != newAbbreviations && m_eventLog)
            EventUtils::recordSettingChanged(
                    m_eventLog, Settings::Bibtex_UsePublicationAbbreviations,
                    newAbbreviations ? QStringLiteral("true") : QStringLiteral("false"));
        QString mode;
        if (m_ui->singleFileOption->isChecked())
            mode = QStringLiteral("SingleFile");
        else if (m_ui->filePerGroupOption->isChecked())
            mode = QStringLiteral("FilePerGroup");
        else if (m_ui->filePerDocumentOption->isChecked())
            mode = QStringLiteral("FilePerDocument");
        store->setValue(name(Settings::BibtexSync_SyncMode), mode);
    }
    // Must run before m_changed is cleared and after the store is written. Saving an untouched
    // page does not disturb the service.
    if (m_changed && m_scheduler) {
        for (DataStoreService *service : m_scheduler->services()) {
            // The scheduler holds services of several kinds; the first one of this type is told
            // and the search ends.
            if (qobject_cast<BibtexSyncService *>(service)) {
                m_scheduler->notifySettingsChanged(service);
                break;
            }
        }
    }
    m_changed = false;
    emit settingsSaved();
    return true;
}

// Runs on a real flip of the box, whether by the user or by loadSettings(). The field lists change
// at this moment, not at the save.
void BibtexPreferences::enabledChanged(bool enabled)
{
    setSyncOptionsEnabled(enabled);
    setCitationKeyFieldVisible(enabled);
    setModified();
}

void BibtexPreferences::syncModeChanged()
{
    setModified();
}

void BibtexPreferences::syncPathChanged(const QString &)
{
    setModified();
}

// The flag is raised before the signal, so a receiver that asks isChanged() gets the new answer.
// Nothing is compared with the stored values: ticking a box and unticking it again still counts as
// a change.
void BibtexPreferences::setModified()
{
    m_changed = true;
    emit formChanged();
}

void BibtexPreferences::selectSyncFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Select location to store BibTeX files"), m_ui->pathEdit->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty path means the dialog was cancelled; the old folder stays.
    if (folder.isEmpty())
        return;
    // A new text emits textChanged(), which marks the page through syncPathChanged().
    m_ui->pathEdit->setText(QDir::toNativeSeparators(folder));
    m_changed = true;
}

#include "moc_BibtexPreferences.cpp"
