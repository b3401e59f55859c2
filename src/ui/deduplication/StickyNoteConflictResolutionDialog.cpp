#include "ui/deduplication/StickyNoteConflictResolutionDialog.h"

#include "ui_StickyNoteConflictResolutionDialog.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QMessageBox>

#include "data/sync/StickyNoteConflictResolver.h"
#include "services/profile/IProfileService.h"
#include "ui/details/NoteEditor.h"

StickyNoteConflictResolutionDialog::StickyNoteConflictResolutionDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::StickyNoteConflictResolutionDialog)
{
    m_ui->setupUi(this);

    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    if (const IProfileService::Pointer profiles = IProfileService::instance()) {
        connect(profiles.data(), &IProfileService::gotProfile, this,
                &StickyNoteConflictResolutionDialog::updateProfileImage, Qt::QueuedConnection);
    }

    m_keepAllLocalButton = new QPushButton(tr("Keep All in Local"), this);
    m_keepAllRemoteButton = new QPushButton(tr("Keep All from Cloud"), this);
    m_ui->m_buttonLayout->addStretch();
    m_ui->m_buttonLayout->addWidget(m_keepAllLocalButton);
    m_ui->m_buttonLayout->addWidget(m_keepAllRemoteButton);

    auto *keepLocal = new QPushButton(tr("Keep Local"), this);
    auto *keepRemote = new QPushButton(tr("Keep Cloud"), this);
    m_localLabel = new QLabel(this);
    m_remoteLabel = new QLabel(this);
    const NoteEditor::Options options
            = NoteEditor::Embedded | NoteEditor::ReadOnly | NoteEditor::FullHeight;
    m_localEditor = new NoteEditor(options, this);
    m_remoteEditor = new NoteEditor(options, this);

    QGridLayout *grid = m_ui->m_gridLayout;
    const int row = grid->rowCount();
    const int last = grid->columnCount() - 1;
    grid->addWidget(m_localLabel, row, 0);
    grid->addWidget(m_remoteLabel, row, last);
    grid->addWidget(m_localEditor, row + 1, 0);
    grid->addWidget(m_remoteEditor, row + 1, last);
    grid->addWidget(keepLocal, row + 2, 0);
    grid->addWidget(keepRemote, row + 2, last);
    // The divider runs down between the two versions.
    grid->removeWidget(m_ui->m_line);
    grid->addWidget(m_ui->m_line, 0, 1, grid->rowCount(), 1);

    connect(keepLocal, &QPushButton::clicked, this,
            &StickyNoteConflictResolutionDialog::acceptLocalVersion);
    connect(keepRemote, &QPushButton::clicked, this,
            &StickyNoteConflictResolutionDialog::acceptRemoteVersion);
    connect(m_ui->m_next, &QPushButton::clicked, this,
            &StickyNoteConflictResolutionDialog::showNextAnnotation);
    connect(m_ui->m_previous, &QPushButton::clicked, this,
            &StickyNoteConflictResolutionDialog::showPreviousAnnotation);
    connect(m_keepAllLocalButton, &QPushButton::clicked, this,
            &StickyNoteConflictResolutionDialog::keepAllLocal);
    connect(m_keepAllRemoteButton, &QPushButton::clicked, this,
            &StickyNoteConflictResolutionDialog::keepAllRemote);
}

StickyNoteConflictResolutionDialog::~StickyNoteConflictResolutionDialog()
{
    delete m_ui;
}

void StickyNoteConflictResolutionDialog::displayNote(NoteEditor *editor,
                                                     const Annotation::Pointer &annotation)
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    QString author = annotation->author();
    if (author.isEmpty() && profiles)
        author = profiles->selfAuthorName();
    editor->setAuthor(author);
    editor->setModifiedTime(annotation->modificationTime());
    editor->setUuid(annotation->uuid());
    editor->setNote(annotation->note());
    editor->setNoteColor(annotation->color(false), annotation->color(true));
    if (!annotation->profileUuid().isEmpty() && profiles)
        profiles->getProfile(annotation->profileUuid());
}

void StickyNoteConflictResolutionDialog::resolve(StickyNoteConflictResolver *resolver)
{
    m_resolver = resolver;
    m_currentIndex = -1;
    m_uuids = resolver ? resolver->conflictingUuids() : QStringList();
    if (m_uuids.isEmpty())
        return;
    m_currentIndex = 0;
    showCurrentAnnotation();
    exec();
}

void StickyNoteConflictResolutionDialog::showCurrentAnnotation()
{
    const int unresolved = m_resolver->unresolvedConflicts();
    m_keepAllLocalButton->setText(tr("Keep remaining %1 in Local").arg(unresolved));
    m_keepAllRemoteButton->setText(tr("Keep remaining %1 from Cloud").arg(unresolved));
    m_ui->m_previous->setEnabled(m_currentIndex != 0);
    m_ui->m_next->setEnabled(m_currentIndex < m_uuids.count() - 1);
    m_ui->m_selectorLabel->setText(
            tr("Sticky note %1 of %2 with conflicts").arg(m_currentIndex + 1).arg(m_uuids.count()));

    const StickyNoteConflictResolver::ConflictData conflict
            = m_resolver->conflictData(m_uuids.at(m_currentIndex));
    const QString title = conflict.document
            ? conflict.document->fieldValue<QString>(DocumentEnums::TitleField)
            : QString();
    m_ui->m_documentLabel->setText(tr("Document: %1").arg(title));
    if (!conflict.localNote || !conflict.remoteNote)
        return;
    m_localLabel->setText(positionText(conflict.localNote));
    m_remoteLabel->setText(positionText(conflict.remoteNote));
    displayNote(m_localEditor, conflict.localNote);
    displayNote(m_remoteEditor, conflict.remoteNote);
}

QString
StickyNoteConflictResolutionDialog::positionText(const Annotation::Pointer &annotation) const
{
    // PDF points to centimetres, two significant digits; no unit is shown.
    const double pointsToCm = 2.54 / 72.0;
    const PdfPoint position = annotation->position();
    return QStringLiteral("Position: %1 from left and %2 from bottom of page %3")
            .arg(position.point().x() * pointsToCm, 0, 'g', 2)
            .arg(position.point().y() * pointsToCm, 0, 'g', 2)
            .arg(position.pageNumber());
}

void StickyNoteConflictResolutionDialog::showNextAnnotation()
{
    if (m_currentIndex < m_uuids.count() - 1)
        ++m_currentIndex;
    showCurrentAnnotation();
}

void StickyNoteConflictResolutionDialog::showPreviousAnnotation()
{
    if (m_currentIndex > 0)
        --m_currentIndex;
    showCurrentAnnotation();
}

void StickyNoteConflictResolutionDialog::acceptLocalVersion()
{
    const StickyNoteConflictResolver::ConflictData conflict
            = m_resolver->conflictData(m_uuids.at(m_currentIndex));
    if (!conflict.localNote)
        return;
    conflict.localNote->setNote(m_localEditor->note());
    conflict.localNote->setColor(m_localEditor->noteColor());
    conflict.localNote->setModificationTime(QDateTime::currentDateTimeUtc());
    m_resolver->setResolved(conflict.localNote->uuid());
    nextOrFinish();
}

void StickyNoteConflictResolutionDialog::acceptRemoteVersion()
{
    const StickyNoteConflictResolver::ConflictData conflict
            = m_resolver->conflictData(m_uuids.at(m_currentIndex));
    if (!conflict.localNote || !conflict.remoteNote)
        return;
    conflict.localNote->setNote(m_remoteEditor->note());
    conflict.localNote->setColor(m_remoteEditor->noteColor());
    conflict.localNote->setPosition(conflict.remoteNote->position());
    conflict.localNote->setModificationTime(conflict.remoteNote->modificationTime());
    m_resolver->setResolved(conflict.localNote->uuid());
    nextOrFinish();
}

void StickyNoteConflictResolutionDialog::nextOrFinish()
{
    if (m_resolver->unresolvedConflicts() == 0) {
        accept();
        return;
    }
    showNextAnnotation();
}

void StickyNoteConflictResolutionDialog::keepAllRemote()
{
    keepRemaining(true);
}

void StickyNoteConflictResolutionDialog::keepAllLocal()
{
    keepRemaining(false);
}

void StickyNoteConflictResolutionDialog::keepRemaining(bool fromCloud)
{
    for (m_currentIndex = 0; m_currentIndex < m_uuids.count(); ++m_currentIndex) {
        const QString &uuid = m_uuids.at(m_currentIndex);
        if (m_resolver->resolvedConflicts().contains(uuid))
            continue;
        showCurrentAnnotation();
        const StickyNoteConflictResolver::ConflictData conflict = m_resolver->conflictData(uuid);
        if (conflict.localNote && conflict.remoteNote) {
            // The local colour stays either way; the time is now.
            conflict.localNote->setNote(fromCloud ? m_remoteEditor->note() : m_localEditor->note());
            if (fromCloud)
                conflict.localNote->setPosition(conflict.remoteNote->position());
            conflict.localNote->setModificationTime(QDateTime::currentDateTimeUtc());
        }
        m_resolver->setResolved(uuid);
    }
    m_currentIndex = m_uuids.count() - 1;
    accept();
}

void StickyNoteConflictResolutionDialog::reject()
{
    close();
}

void StickyNoteConflictResolutionDialog::closeEvent(QCloseEvent *event)
{
    const int unresolved = m_resolver ? m_resolver->unresolvedConflicts() : 0;
    if (unresolved == 0) {
        event->accept();
        return;
    }
    QMessageBox box(this);
    box.setText(tr("Closing the conflicts dialog will automatically keep<br/>the local versions of "
                   "your %1 remaining unresolved files.")
                        .arg(unresolved));
    box.setInformativeText(QStringLiteral("Do you want to continue?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes) {
        keepAllLocal();
        event->accept();
    } else {
        event->ignore();
    }
}

void StickyNoteConflictResolutionDialog::updateProfileImage(
        const CorvantaWebProfile::Pointer &profile)
{
    if (!profile || !m_resolver || m_currentIndex < 0 || m_currentIndex >= m_uuids.count())
        return;
    const StickyNoteConflictResolver::ConflictData conflict
            = m_resolver->conflictData(m_uuids.at(m_currentIndex));
    if (conflict.localNote && conflict.localNote->profileUuid() == profile->id())
        m_localEditor->setProfilePhoto(profile->photo());
    if (conflict.remoteNote && conflict.remoteNote->profileUuid() == profile->id())
        m_remoteEditor->setProfilePhoto(profile->photo());
}

#include "moc_StickyNoteConflictResolutionDialog.cpp"
