/*
 * Lets the user build a file or folder name pattern from bubbles and shows an example of the
 * result. The pattern lives in addFrame as ordered bubbles; scheme joins them with the current
 * separator, schemeExample fills the pattern in, and updateExample refreshes the label, reports
 * validity and marks the form as changed. loadSettings takes a stored pattern apart into bubbles,
 * and saveSettings writes the scheme to the setting picked by m_formType. The form type and the
 * organiser therefore have to be set before loadSettings.
 */
#include "ui/preferences/OrganizerForm.h"

#include <QDir>
#include <QFileInfo>
#include <QRegExp>

#include "organizer/Organizer.h"
#include "ui_OrganizerForm.h"
#include "ui/preferences/OrganizerDragWidget.h"

OrganizerForm::OrganizerForm(QWidget *parent, const QList<Document::Pointer> &documents)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui_OrganizerFormClass)
    , m_documents(documents)
{
    m_ui->setupUi(this);
    connect(m_ui->removeFrame, &OrganizerRemoveFrame::widgetRemoved, m_ui->addFrame,
            &OrganizerDropFrame::widgetRemoved);
    connect(m_ui->addFrame, &OrganizerDropFrame::schemeChanged, this,
            &OrganizerForm::updateExample);
    connect(m_ui->separatorComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OrganizerForm::updateExample);
    connect(m_ui->separatorComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OrganizerForm::emitSeparatorChanged);
    connect(this, &OrganizerForm::separatorChanged, m_ui->addFrame,
            &OrganizerDropFrame::setSeparators);

    // Added after the connections: the first item put in an empty box becomes current, and that
    // signal passes its separator to addFrame. The hyphen entry has to stay first, since
    // loadSettings falls back to index 0.
    m_ui->separatorComboBox->addItem(tr("Hyphen-separated"), QStringLiteral(" - "));
    m_ui->separatorComboBox->addItem(tr("Underscore-separated"), QStringLiteral("_"));
    m_ui->separatorComboBox->addItem(tr("Comma-separated"), QStringLiteral(", "));
    m_ui->separatorComboBox->addItem(tr("Period-separated"), QStringLiteral(". "));
}

OrganizerForm::~OrganizerForm()
{
    delete m_ui;
}

void OrganizerForm::setFormType(FormType type)
{
    if (type == m_formType)
        return;
    m_formType = type;
    if (type == OrganiseFoldersForm) {
        m_ui->pathLabel->setText(tr("Folder path:"));
        m_ui->separatorComboBox->hide();
        emit separatorChanged(QStringLiteral("/"));
    } else {
        m_ui->pathLabel->setText(tr("File name:"));
        m_ui->separatorComboBox->show();
        emit separatorChanged(m_ui->separatorComboBox->currentData().toString());
    }
}

void OrganizerForm::setOrganizer(Organizer *organizer)
{
    m_organizer = organizer;
}

void OrganizerForm::setDocuments(const QList<Document::Pointer> &documents)
{
    m_documents = documents;
    updateExample();
}

QString OrganizerForm::currentSeparator() const
{
    if (m_formType == OrganiseFoldersForm)
        return QStringLiteral("/");
    return m_ui->separatorComboBox->currentData().toString();
}

// The frame gives its rename strings run together. "%a%y%t" becomes "%a %y %t" after spacing and
// trimming, then "%a - %y - %t" with the hyphen separator. An empty frame gives an empty string.
QString OrganizerForm::scheme() const
{
    QString pattern = m_ui->addFrame->renameScheme();
    pattern.replace(QLatin1Char('%'), QLatin1String(" %"));
    pattern = pattern.simplified();
    pattern.replace(QLatin1Char(' '), currentSeparator());
    return pattern.simplified();
}

// Each part is wrapped in markers that turn into bold tags only after the HTML escaping, which
// would otherwise escape the tags too. With no documents, "%a - %y" becomes "_SF_%a_EF_ - _SF_%y",
// then "_SF_Author_EF_ - _SF_Year", and ends as "Author - Year.pdf" with both words in bold.
QString OrganizerForm::schemeExample() const
{
    static const QString start = QStringLiteral("_SF_");
    static const QString end = QStringLiteral("_EF_");
    const bool folders = m_formType == OrganiseFoldersForm;
    const QString separator = currentSeparator();
    QString text = start + scheme().split(separator).join(end + separator + start);
    QString extension = QStringLiteral(".pdf");

    if (m_documents.isEmpty()) {
        text.replace(QLatin1String("%a"), tr("Author"));
        text.replace(QLatin1String("%t"), tr("Title"));
        text.replace(QLatin1String("%y"), tr("Year"));
        text.replace(QLatin1String("%p"), tr("Journal"));
    } else {
        const Document::Pointer document = m_documents.first();
        if (folders) {
            text = Organizer::parseFolderName(document, text);
        } else {
            text = Organizer::parseFileName(document, text);
            // The first file's suffix, the part after its last dot, replaces ".pdf", which stays
            // for a document with no files.
            const QList<DocumentFile> files = document->files();
            if (!files.isEmpty())
                extension = QLatin1Char('.') + QFileInfo(files.first().localFilePath()).suffix();
        }
    }
    text += end;

    if (folders) {
        QString location = m_organizerLocation;
        if (!location.endsWith(QDir::separator()))
            location += QDir::separator();
        text = QDir::toNativeSeparators(location + text + QLatin1Char('/'));
    } else {
        text += extension;
    }
    // Titles and names come from the library; the markers survive escaping.
    text = text.toHtmlEscaped();
    text.replace(start, QLatin1String("<b>"));
    text.replace(end, QLatin1String("</b>"));
    return text;
}

bool OrganizerForm::isChanged() const
{
    return m_changed;
}

QString OrganizerForm::label() const
{
    return tr("File Organizer");
}

void OrganizerForm::updateExample()
{
    // Without a placeholder the scheme has nothing that differs between documents, so it counts as
    // invalid.
    if (!scheme().contains(QLatin1Char('%'))) {
        m_ui->exampleLabel->setText(tr("Drag some widgets to update the example"));
        emit schemeIsValid(false);
    } else {
        m_ui->exampleLabel->setText(schemeExample());
        emit schemeIsValid(true);
    }
    // Set on every call, including those made from loadSettings, which is why that method clears
    // the flag at its end.
    m_changed = true;
    emit formChanged();
}

void OrganizerForm::emitSeparatorChanged(int newIndex)
{
    emit separatorChanged(m_ui->separatorComboBox->itemData(newIndex).toString());
}

void OrganizerForm::updateExampleOrganizerLocation(const QString &location)
{
    QString native = QDir::toNativeSeparators(location);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    m_organizerLocation = native;
    updateExample();
}

OrganizerDragWidget *OrganizerForm::bubbleFor(const QString &key) const
{
    if (key == QLatin1String("%a"))
        return m_ui->dragWidgetAuthor;
    if (key == QLatin1String("%y"))
        return m_ui->dragWidgetYear;
    if (key == QLatin1String("%t"))
        return m_ui->dragWidgetTitle;
    if (key == QLatin1String("%p"))
        return m_ui->dragWidgetJournal;
    return nullptr;
}

void OrganizerForm::loadSettings()
{
    if (!m_organizer)
        return;
    QString location = m_organizer->organizerLocation();
    if (location.isEmpty())
        location = m_organizer->defaultOrganizerLocation();
    m_organizerLocation = QDir::toNativeSeparators(location);

    QString pattern;
    if (m_formType == OrganiseFoldersForm) {
        pattern = m_organizer->organizeFolderFormat();
        if (pattern.isEmpty())
            pattern = QStringLiteral("%a/%p");
    } else {
        pattern = m_formType == RenameFilesForm ? m_organizer->renameFileFormat()
                                                : m_organizer->organizeFileFormat();
        if (pattern.isEmpty())
            pattern = QStringLiteral("%a - %y - %t");
        // The separators go in unescaped, as the box holds them, so the
        // period of ". " stands for any character.
        QStringList separators;
        for (int i = 0; i < m_ui->separatorComboBox->count(); ++i)
            separators << m_ui->separatorComboBox->itemData(i).toString();
        // The greedy start makes the group take the separator before the last field: "%a_%y_%t"
        // captures "_" and selects index 1.
        QRegExp lastSeparator(QStringLiteral(".*(") + separators.join(QLatin1Char('|'))
                              + QStringLiteral(")%[aytp]"));
        int index = 0;
        // A pattern that does not match, such as a lone "%a", and a captured text the box does not
        // hold, for which findData gives -1, both select index 0.
        if (lastSeparator.exactMatch(pattern))
            index = qMax(
                    0,
                    m_ui->separatorComboBox->findData(lastSeparator.cap(1), Qt::UserRole,
                                                      Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_ui->separatorComboBox->setCurrentIndex(index);
    }

    // Children include copies already removed but still waiting for deleteLater; widgetRemoved
    // ignores them because they are no longer in its list.
    const auto placed = m_ui->addFrame->findChildren<OrganizerDragWidget *>();
    for (OrganizerDragWidget *bubble : placed)
        m_ui->addFrame->widgetRemoved(bubble);

    // Splitting "%a - %y" gives "a - " and "y", and the first character of each part picks the
    // bubble. The separator text is dropped, as scheme inserts it again. Skipping empty parts
    // keeps at(0) valid.
    const QStringList parts = pattern.split(QLatin1Char('%'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (OrganizerDragWidget *bubble = bubbleFor(QLatin1Char('%') + part.at(0)))
            m_ui->addFrame->addDragWidget(bubble);
    }

    // addDragWidget emits nothing, so the example is refreshed here, once for all bubbles.
    updateExample();
    m_changed = false;
}

bool OrganizerForm::saveSettings()
{
    if (m_organizer) {
        const bool enabled = isEnabled();
        switch (m_formType) {
        case RenameFilesForm:
            // A disabled rename form stores an empty format, for which loadSettings then shows the
            // default pattern. The other two types store a separate flag and keep the scheme.
            m_organizer->setRenameFileFormat(enabled ? scheme() : QString());
            break;
        case OrganiseFilesForm:
            m_organizer->setRenameEnabled(enabled);
            m_organizer->setOrganizeFileFormat(scheme());
            break;
        case OrganiseFoldersForm:
            m_organizer->setSubFoldersEnabled(enabled);
            m_organizer->setOrganizeFolderFormat(scheme());
            break;
        case NoForm:
            break;
        }
    }
    m_changed = false;
    emit settingsSaved();
    return true;
}

// Saves first, so that the organiser has the scheme on screen before the job is created. Without
// an organiser the result is a null job; saving has then stored nothing but still cleared the
// changed flag.
OrganizerJob::Pointer
OrganizerForm::saveAndRunOrganizer(OrganizerJob::OrganizeOperationType operation)
{
    saveSettings();
    if (!m_organizer)
        return OrganizerJob::Pointer();
    return m_organizer->organizeDocumentFiles(m_documents, operation);
}

OrganizerJob::Pointer OrganizerForm::renameFiles()
{
    return saveAndRunOrganizer(OrganizerJob::Rename);
}

OrganizerJob::Pointer OrganizerForm::copyFilesToOrganizer()
{
    return saveAndRunOrganizer(OrganizerJob::Organize);
}

#include "moc_OrganizerForm.cpp"
