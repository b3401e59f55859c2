/*
 * Runs the single note editor over the page: clicks open, add or close notes, and what the editor
 * reports is written back. m_currentNote is the note being shown and the one observed; editor
 * reports and profile answers that do not match it are dropped. Opening a note may first wait for
 * its author's profile, and startEditingNote then fills and shows the editor. A new note is a
 * draft, marked by m_newNote, until it has text and the annotator creates the real one.
 */
#include "NoteEditTool.h"

#include <QDateTime>
#include <QMouseEvent>

#include "localData/PdfNote.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"
#include "ui/details/NoteEditor.h"

namespace PdfViewerTools {

// One colour for the whole process, shared by the tools of all tabs. It is returned by reference
// so that the setter can assign to it.
static QColor &noteEditToolNewAnnotationColor()
{
    static QColor color = Annotation::defaultColor();
    return color;
}

// Only a profile the server no longer has belongs to a deleted user; being
// offline or a server fault says nothing about the author.
static bool noteEditToolProfileIsGone(const ApiError &error)
{
    const Option<int> status = error.httpStatus();
    return error.errorType() == ApiError::ResourceNotFound
            || (status.hasValue() && status.value() == 404);
}

NoteEditTool::NoteEditTool(PdfWidgetImpl *widget, NoteEditor *editor, Annotator *annotator)
    : m_widget(widget)
    , m_editor(editor)
    , m_annotator(annotator)
{
    // The queued profile connections copy their arguments into events, which needs these types
    // registered first.
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    qRegisterMetaType<ApiError>("ApiError");
    m_editor->hide();
    connect(m_editor, &NoteEditor::edited, this, &NoteEditTool::updateNote);
}

NoteEditTool::~NoteEditTool()
{
    // The note is shared and may outlive the tool, so it must not keep a pointer to it as
    // observer.
    dropProfileConnections();
    if (m_currentNote)
        m_currentNote->removeObserver(this);
}

QColor NoteEditTool::colorForNewAnnotations()
{
    return noteEditToolNewAnnotationColor();
}

void NoteEditTool::setColorForNewAnnotations(const QColor &color)
{
    noteEditToolNewAnnotationColor() = color;
}

bool NoteEditTool::isInEditMode() const
{
    return m_editor->isVisible();
}

bool NoteEditTool::mousePressEvent(const QMouseEvent *event)
{
    // With the editor open, a press only closes it. m_closedOnPress carries that to the release,
    // which would otherwise add a new note at the same spot in sticky note mode.
    if (m_editor->isVisible()
        && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        closeAnnotation();
        m_closedOnPress = true;
        return true;
    }
    m_closedOnPress = false;
    return willServeOnRelease(event);
}

bool NoteEditTool::willServeOnRelease(const QMouseEvent *event) const
{
    return event->button() == Qt::LeftButton && m_widget->noteAtPoint(event->pos());
}

void NoteEditTool::mouseReleaseEvent(const QMouseEvent *event, PdfWidget::ToolMode mode,
                                     bool selecting)
{
    const PdfPoint pagePoint = m_widget->renderer()->mapViewportToPage(event->pos());
    const Annotation::Pointer note = m_widget->noteAtPoint(event->pos());
    // A release over a note opens it, unless text is being selected. Elsewhere it adds a note only
    // in sticky note mode, on a page, and when the press did not just close the editor; in the
    // remaining cases it closes the editor.
    if (!note || selecting) {
        if (mode == PdfWidget::StickyNoteMode && pagePoint.isValid() && !m_closedOnPress)
            addNote(event->pos());
        else
            closeAnnotation();
    } else {
        m_newNote = false;
        updateNoteWithProfilePhotoAndStartEditing(note);
    }
    m_closedOnPress = false;
}

void NoteEditTool::editNote(const Annotation::Pointer &note)
{
    m_newNote = false;
    updateNoteWithProfilePhotoAndStartEditing(note);
}

// Makes a draft that the annotator does not know yet; updateNote has the real note created once
// there is text.
void NoteEditTool::addNote(QPoint pos)
{
    const PdfPoint pagePoint = fixPagePointOnPage(pos);
    if (!pagePoint.isValid()) {
        LOG << "ASSERT: (pagePoint.isValid())";
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Annotation::Pointer note(PdfNote::create(pagePoint, QString(), QString(), now, now, QString(),
                                             QString(), Annotation::defaultColor(),
                                             Annotation::Linked)
                                     .data());
    note->setColor(colorForNewAnnotations());
    // With the user's own profile set, the editor gets its photo and name the same way as for a
    // stored note.
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        note->setProfileUuid(profiles->selfUuid());
    m_newNote = true;
    updateNoteWithProfilePhotoAndStartEditing(note);
}

// The icon reaches right and up from pos, so pos is moved until the icon is on the page. With an
// icon of 20 x 20 and a page whose top is at 100, a click at y 110 moves to 120; with the right
// edge at 500, a click at x 490 moves to 480.
PdfPoint NoteEditTool::fixPagePointOnPage(QPoint pos) const
{
    PdfRenderer *renderer = m_widget->renderer();
    const QSize icon = m_widget->noteIconSize();
    const PdfPoint point = renderer->mapViewportToPage(pos);
    if (renderer->mapViewportToPage(QPoint(pos.x() + icon.width(), pos.y() - icon.height()))
                .isValid())
        return point;
    const QRect page = renderer->pageRectInViewport(point.pageNumber());
    if (!renderer->mapViewportToPage(QPoint(pos.x(), pos.y() - icon.height())).isValid())
        pos.setY(page.top() + icon.height());
    if (!renderer->mapViewportToPage(QPoint(pos.x() + icon.width(), pos.y())).isValid())
        pos.setX(page.right() - icon.width());
    return renderer->mapViewportToPage(pos);
}

void NoteEditTool::closeAnnotation()
{
    // Closing saves what was typed; a new note without text drops itself.
    if (m_editor->isVisible())
        m_editor->close();
}

void NoteEditTool::cancelAnnotation()
{
    // Closing is what saves, so the editor is made read-only before it closes.
    m_editor->setReadOnly(true);
    closeAnnotation();
}

void NoteEditTool::aboutToChangeTool()
{
    if (m_editor->isVisible())
        closeAnnotation();
}

void NoteEditTool::dropProfileConnections()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_profileConnections))
        disconnect(connection);
    m_profileConnections.clear();
}

void NoteEditTool::updateNoteWithProfilePhotoAndStartEditing(const Annotation::Pointer &note)
{
    // Set before the profile is asked for, because the answer is compared with m_currentNote.
    setCurrentNote(note);
    const IProfileService::Pointer profiles = IProfileService::instance();
    if (!note->profileUuid().isEmpty() && profiles) {
        // A request under way may be for another note: its answer is
        // ignored when it comes, so the connections are not doubled.
        dropProfileConnections();
        m_profileConnections << connect(profiles.data(), &IProfileService::gotProfile, this,
                                        &NoteEditTool::gotProfile, Qt::QueuedConnection)
                             << connect(profiles.data(), &IProfileService::gotProfileFailed, this,
                                        &NoteEditTool::gotProfileFailed, Qt::QueuedConnection);
        // The connections exist before the request and are queued, so even an immediate answer is
        // handled after this method returns. The editor is opened by gotProfile or
        // gotProfileFailed.
        profiles->getProfile(note->profileUuid());
        return;
    }
    // Without a profile to ask for, the editor must not keep the last
    // note's author and photo.
    m_editor->setProfilePhoto(IProfileService::defaultWebProfilePhoto());
    m_editor->setAuthor(m_widget->userPresentationName(note->author()));
    startEditingNote(note);
}

void NoteEditTool::setCurrentNote(const Annotation::Pointer &note)
{
    // Setting the same note again leaves its observer registered once.
    if (m_currentNote == note)
        return;
    if (m_currentNote)
        m_currentNote->removeObserver(this);
    m_currentNote = note;
    if (m_currentNote)
        m_currentNote->addObserver(this);
}

bool NoteEditTool::editorReadOnlyFor(const Annotation::Pointer &note) const
{
    return !m_annotator || !m_annotator->canAnnotateDocument() || note->isReadOnly();
}

void NoteEditTool::moveEditorToNote(const Annotation::Pointer &note)
{
    m_editor->move(m_widget->renderer()->mapPageToViewport(note->position()));
    m_editor->moveAdjustToFit(m_widget->viewport()->size());
}

void NoteEditTool::startEditingNote(const Annotation::Pointer &note)
{
    // Changes something only when the note is not current yet, as with one just created in
    // updateNote.
    setCurrentNote(note);
    m_editor->setReadOnly(editorReadOnlyFor(note));
    m_editor->setModifiedTime(note->modificationTime());
    // The editor sends this uuid back with its edits, and updateNote matches it against the
    // current note.
    m_editor->setUuid(note->uuid());
    m_editor->setNote(note->note());
    m_editor->setNoteColor(note->color(false), note->color(true));
    moveEditorToNote(note);
    m_editor->show();
    m_editor->raise();
}

void NoteEditTool::gotProfile(const CorvantaWebProfile::Pointer &profile)
{
    // The service's signal may be about another profile; the connections then stay, to wait for
    // the right one.
    if (!profile || !m_currentNote || profile->id() != m_currentNote->profileUuid())
        return;
    dropProfileConnections();
    // The note was dropped while the request was under way, so no editor opens for it.
    if (m_currentNote->isUnlinked())
        return;
    m_editor->setProfilePhoto(profile->photo());
    m_editor->setAuthor(profile->displayName());
    startEditingNote(m_currentNote);
}

void NoteEditTool::gotProfileFailed(const QString &profileUuid, const ApiError &apiError)
{
    if (!m_currentNote || m_currentNote->profileUuid() != profileUuid)
        return;
    dropProfileConnections();
    m_editor->setProfilePhoto(IProfileService::defaultWebProfilePhoto());
    const IProfileService::Pointer profiles = IProfileService::instance();
    // The user's own missing profile does not make them a "Deleted User": their name is shown as
    // usual.
    const bool own = profiles && profiles->selfUuid() == profileUuid;
    if (!own && noteEditToolProfileIsGone(apiError))
        m_editor->setAuthor(tr("Deleted User"));
    else
        m_editor->setAuthor(m_widget->userPresentationName(m_currentNote->author()));
    startEditingNote(m_currentNote);
}

void NoteEditTool::updateNote(const QString &text, const QString &uuid, const QColor &color)
{
    if (!m_currentNote || uuid != m_currentNote->uuid())
        return;
    // A reference of its own, since startEditingNote below replaces m_currentNote.
    const Annotation::Pointer note = m_currentNote;
    const QString oldText = note->note();
    const QColor oldColor = note->color(false);
    if (!m_newNote) {
        // Closing the editor without a change must not give the note a new modification time.
        if (text == oldText && color == oldColor)
            return;
        note->setModificationTime(QDateTime::currentDateTimeUtc());
        note->setNote(text);
        note->setColor(color);
        // The old text goes along because the note already holds the new one. A change of colour
        // alone is saved without this signal.
        if (text != oldText)
            emit noteTextChanged(note, oldText);
        return;
    }
    if (!text.isEmpty()) {
        // Cleared first, so an edit reported while createNote runs cannot create a second note.
        m_newNote = false;
        const Annotation::Pointer created = m_annotator
                ? m_annotator->createNote(note->position(), text)
                : Annotation::Pointer();
        if (created) {
            created->setColor(color);
            // Moves the editor from the draft to the created note, so that later edits carry the
            // new uuid.
            startEditingNote(created);
        }
    } else if (color == oldColor) {
        // Reached with no text and an untouched colour; if the colour was changed, the draft is
        // left linked.
        note->unlink();
    }
}

void NoteEditTool::annotationModified(const QString &uuid, Annotation::ChangeDetails details)
{
    if (!m_currentNote)
        return;
    if (uuid != m_currentNote->uuid()) {
        closeAnnotation();
        return;
    }
    // A hidden editor needs no update, as startEditingNote fills in everything when it opens.
    if (m_editor->isVisible())
        updateEditingNote(m_currentNote, details);
}

void NoteEditTool::updateEditingNote(const Annotation::Pointer &note,
                                     Annotation::ChangeDetails details)
{
    bool readOnly = editorReadOnlyFor(note);
    // A new uuid has to reach the editor too, or its next edit would be dropped, so everything is
    // filled in again. The other flags are tested one by one, since several may be set together.
    if (details & (Annotation::AllChanged | Annotation::IdChanged)) {
        startEditingNote(note);
        return;
    }
    if (details & Annotation::NoteChanged)
        m_editor->setNote(note->note());
    if (details & Annotation::RegionChanged)
        moveEditorToNote(note);
    if (details & Annotation::TimeChanged)
        m_editor->setModifiedTime(note->modificationTime());
    if (details & Annotation::AuthorChanged) {
        QString author = note->author();
        const IProfileService::Pointer profiles = IProfileService::instance();
        const QString self = profiles ? profiles->selfUuid() : QString();
        // A note of another profile without an author name is taken as a deleted user's and
        // locked. Without a profile service self is empty, so a note with any profile uuid counts
        // as another's.
        if (note->profileUuid() != self && author.isEmpty()) {
            author = tr("Deleted User");
            readOnly = true;
        }
        m_editor->setAuthor(m_widget->userPresentationName(author));
    }
    if (details & Annotation::ColorChanged)
        m_editor->setNoteColor(note->color(false), note->color(true));
    // Comes last because the author check above may have turned it on.
    m_editor->setReadOnly(readOnly);
    m_editor->update();
}

void NoteEditTool::annotationRemoved(const QString &uuid)
{
    // The removal of some other note leaves the editor open.
    if (m_currentNote && uuid == m_currentNote->uuid())
        closeAnnotation();
}

} // namespace PdfViewerTools

#include "moc_NoteEditTool.cpp"
