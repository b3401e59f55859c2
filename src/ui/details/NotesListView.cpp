/*
 * Turns the changes of a note collection into a list of notes, and brings the stack of editors
 * into line with that list. The collection's signals change m_notes, m_groupKeys and m_needsSort,
 * then call refreshCheck, which rebuilds when editors and notes differ; during a batch that call
 * waits for the end. Painting and showing the view run the same check, which carries on a rebuild
 * that was cut short or put off. In the other direction, an editor's signals are traced through
 * m_editorNotes to the note they change. Names and photos of authors arrive later, from the
 * profile service.
 */
#include "ui/details/NotesListView.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "localData/NoteCollection.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "services/profile/IProfileService.h"
#include "ui/details/NoteEditor.h"

NotesListView::NotesListView(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Queued connections store copies of their arguments, which needs the type registered. Queuing
    // also means that a profile answered at once, from within updateProfilePhotos, is handled only
    // after the rebuild has returned.
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    if (const IProfileService::Pointer profiles = IProfileService::instance()) {
        m_profileConnection = connect(profiles.data(), &IProfileService::gotProfile, this,
                                      &NotesListView::fetchedWebProfile, Qt::QueuedConnection);
        connect(profiles.data(), &IProfileService::gotProfileFailed, this,
                &NotesListView::fetchWebProfileFailed, Qt::QueuedConnection);
    }
}

NotesListView::~NotesListView()
{
    disconnect(m_profileConnection);
}

void NotesListView::setNoteCollection(NoteCollection *collection)
{
    using Added = void (AnnotationCollection::*)(Annotation::Pointer);
    using Removed = void (AnnotationCollection::*)(Annotation::Pointer);
    // Drops all connections from the old collection to this view in one call, so its later changes
    // no longer arrive here.
    if (m_noteCollection)
        disconnect(m_noteCollection, nullptr, this, nullptr);
    if (collection) {
        connect(collection, static_cast<Added>(&AnnotationCollection::annotationAdded), this,
                &NotesListView::noteAdded);
        connect(collection,
                QOverload<Annotation::Pointer, Annotation::ChangeDetails>::of(
                        &AnnotationCollection::annotationModified),
                this, &NotesListView::noteModified);
        connect(collection, static_cast<Removed>(&AnnotationCollection::annotationRemoved), this,
                &NotesListView::noteRemoved);
        connect(collection, &NoteCollection::reset, this, &NotesListView::reset);
        connect(collection, &NoteCollection::beginBatch, this, &NotesListView::batchChangeStarted);
        connect(collection, &NoteCollection::endBatch, this, &NotesListView::batchChangeEnded);
        connect(collection, &NoteCollection::hiddenCountChanged, this,
                &NotesListView::hiddenCountChanged);
    }
    // Set before the loop below, because addNote asks m_noteCollection for the source of each
    // note.
    m_noteCollection = collection;

    const QSet<Annotation::Pointer> all
            = collection ? collection->allAnnotations() : QSet<Annotation::Pointer>();
    if (!all.isEmpty() || !m_notes.isEmpty()) {
        for (const Annotation::Pointer &note : all)
            addNote(note);
        m_needsSort = true;
    }
    if (!m_inBatch)
        refreshCheck();
}

void NotesListView::setSelectionModel(const QSharedPointer<AnnotationSelectionModel> &model)
{
    m_selectionModel = model;
}

void NotesListView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool NotesListView::eventFilter(QObject *object, QEvent *event)
{
    return QWidget::eventFilter(object, event);
}

void NotesListView::paintEvent(QPaintEvent *event)
{
    // A rebuild adds a limited number of editors, so later paints add the rest. Once editors and
    // notes match, the check returns without changing anything, and painting does not set off
    // further rebuilds.
    refreshCheck();
    QWidget::paintEvent(event);
}

void NotesListView::showEvent(QShowEvent *event)
{
    // doRebuild does nothing while the view is hidden, so notes added or removed in that time get
    // their editors here.
    refreshCheck();
    QWidget::showEvent(event);
}

void NotesListView::noteAdded(const Annotation::Pointer &note)
{
    addNote(note);
    m_needsSort = true;
    if (!m_inBatch)
        refreshCheck();
}

void NotesListView::noteModified(const Annotation::Pointer &note, Annotation::ChangeDetails details)
{
    // Holds only when the region is the sole change. editorsOutOfDate does not look at
    // m_needsSort, so the flag just waits for a rebuild that has another cause.
    if (details == Annotation::RegionChanged) {
        // A moved note keeps its place until the list changes.
        m_needsSort = true;
        if (!m_inBatch)
            refreshCheck();
        return;
    }
    // A listed note may still be without an editor while a long list is being built; the check
    // then carries the building on.
    if (!updateOneNoteEditor(note, details) && !m_inBatch)
        refreshCheck();
}

void NotesListView::noteRemoved(const Annotation::Pointer &note)
{
    // The editor stays mapped to the removed note until the next rebuild. Until then noteOfEditor
    // returns null for it, since the note is no longer in this list.
    m_notes.removeAll(note);
    m_groupKeys.remove(note);
    m_needsSort = true;
    if (!m_inBatch)
        refreshCheck();
}

void NotesListView::reset()
{
    m_notes.clear();
    m_groupKeys.clear();
    if (!m_inBatch)
        refreshCheck();
}

void NotesListView::batchChangeStarted()
{
    m_inBatch = true;
}

void NotesListView::batchChangeEnded()
{
    // However many notes the batch changed, this one check covers them. Painting does not look at
    // the flag, so a paint that comes during a batch may rebuild already.
    m_inBatch = false;
    refreshCheck();
}

void NotesListView::hiddenCountChanged()
{
    if (!m_inBatch)
        refreshCheck();
}

void NotesListView::editNote(const QString &noteText, const QString &, const QColor &color)
{
    // The note is found by the editor that sent the signal, not by the uuid it passes. When the
    // note has left the list meanwhile, the edit is dropped.
    const Annotation::Pointer note = noteOfEditor(sender());
    if (!note)
        return;
    // A note becomes the user's own only when the user writes it; the
    // profile uuid goes out with the saves below.
    if (note->profileUuid().isEmpty()) {
        if (const IProfileService::Pointer profiles = IProfileService::instance())
            note->setProfileUuid(profiles->selfUuid());
    }
    note->setNote(noteText);
    note->setColor(color);
    note->setModificationTime(QDateTime::currentDateTime().toUTC());
}

void NotesListView::removeNote()
{
    // The list is not touched here; it follows in noteRemoved when the collection reports the
    // removal.
    if (const Annotation::Pointer note = noteOfEditor(sender()))
        note->unlink();
}

void NotesListView::selectNote()
{
    const Annotation::Pointer note = noteOfEditor(sender());
    if (!note)
        return;
    if (m_selectionModel)
        m_selectionModel->select({note});
    // Sent without a selection model as well, so jumping to the note does not depend on one.
    emit jumpToNote(note);
}

void NotesListView::fetchedWebProfile(const CorvantaWebProfile::Pointer &profile)
{
    if (!profile || m_notes.isEmpty())
        return;
    // All editors are gone through, as several notes can share a profile. The comparison uses the
    // note an editor holds now, which may not be the one it held when the profile was asked for.
    for (NoteEditor *editor : editors()) {
        const Annotation::Pointer note = noteOfEditor(editor);
        if (note && shownProfileUuid(note) == profile->id()) {
            editor->setProfilePhoto(profile->photo());
            editor->setAuthor(profile->displayName());
            editor->repaint();
        }
    }
}

void NotesListView::fetchWebProfileFailed(const QString &profileUuid)
{
    for (NoteEditor *editor : editors()) {
        const Annotation::Pointer note = noteOfEditor(editor);
        if (note && shownProfileUuid(note) == profileUuid) {
            editor->setAuthor(tr("Deleted User"));
            editor->repaint();
        }
    }
}

void NotesListView::addNote(const Annotation::Pointer &note)
{
    m_notes.append(note);
    // Without a key, a note reads back as having an empty one, which sorts before all others and
    // gets the private heading in insertSectionLabels.
    if (m_noteCollection->sourceType(note) == 1)
        return;
    // The name comes first so that sections sort by name; the id keeps groups of the same name
    // apart. Two groups called Lab with the ids 7 and 9 get the keys Lab7 and Lab9.
    m_groupKeys[note] = m_noteCollection->sourceName(note) + m_noteCollection->sourceId(note);
}

void NotesListView::refreshCheck()
{
    if (!editorsOutOfDate())
        return;
    // The editors there now are already filled, so their count is the index of the first new one.
    // Profiles are asked for afterwards, because filling an editor sets the default photo, which
    // the answer then replaces.
    doRebuild(editors().count());
    updateProfilePhotos();
}

bool NotesListView::editorsOutOfDate() const
{
    const QList<NoteEditor *> shown = editors();
    if (shown.count() != m_notes.count())
        return true;
    // Same count, other notes: the collection changed while the view could
    // not rebuild (hidden), or swapped notes within one batch.
    for (int i = 0; i < shown.count(); ++i) {
        if (m_editorNotes.value(shown.at(i)) != m_notes.at(i))
            return true;
    }
    return false;
}

void NotesListView::sortNotes()
{
    const QHash<Annotation::Pointer, QString> &keys = m_groupKeys;
    // Keys compare by character code, so upper case comes before lower case. Notes with the same
    // key and equal positions may end up in either order.
    std::sort(m_notes.begin(), m_notes.end(),
              [&keys](const Annotation::Pointer &a, const Annotation::Pointer &b) {
                  const QString keyA = keys.value(a);
                  const QString keyB = keys.value(b);
                  if (keyA == keyB)
                      return a->position() < b->position();
                  return keyA < keyB;
              });
}

void NotesListView::doRebuild(int startIndex)
{
    if (!isVisible())
        return;
    if (m_notes.isEmpty()) {
        if (m_editorsFrame) {
            m_layout->removeWidget(m_editorsFrame);
            delete m_editorsFrame;
            m_editorsFrame = nullptr;
            // Deleting the frame deleted its editors too, so the map must not keep their pointers
            // as keys.
            m_editorNotes.clear();
        }
        return;
    }
    if (!m_editorsFrame) {
        m_editorsFrame = new QFrame(this);
        m_editorsFrame->setFrameShape(QFrame::NoFrame);
        auto *frameLayout = new QVBoxLayout(m_editorsFrame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(m_editorsFrame);
        startIndex = 0;
    }
    QLayout *frameLayout = m_editorsFrame->layout();
    // Sorting comes before the filling below, which pairs editors and notes by index.
    if (m_needsSort)
        sortNotes();

    // At most 25 editors are added or 100 removed in one go. With 60 notes and no editors, the
    // rounds add 25, 25 and 10; with 150 editors and 20 notes, the first round removes 100 and the
    // next 30.
    const int difference = qBound(-100, m_notes.count() - editors().count(), 25);
    if (difference < 0) {
        int toRemove = -difference;
        // Items are taken from the end, so the editors that stay keep their order. A section label
        // met on the way is deleted as well but not counted. An editor leaves the map before it is
        // deleted, so no dead key remains.
        while (toRemove > 0 && frameLayout->count() > 0) {
            QLayoutItem *item = frameLayout->takeAt(frameLayout->count() - 1);
            if (auto *editor = qobject_cast<NoteEditor *>(item->widget())) {
                m_editorNotes.remove(editor);
                --toRemove;
            }
            delete item->widget();
            delete item;
        }
    }
    for (int i = 0; i < difference; ++i) {
        auto *editor
                = new NoteEditor(NoteEditor::Embedded | NoteEditor::GrowWithText, m_editorsFrame);
        connect(editor, &NoteEditor::edited, this, &NotesListView::editNote);
        connect(editor, &NoteEditor::deleteThisNote, this, &NotesListView::removeNote);
        connect(editor, &NoteEditor::colorBarClicked, this, &NotesListView::selectNote);
        frameLayout->addWidget(editor);
    }

    const QList<NoteEditor *> shown = editors();
    // After a sort any editor may face another note, so all are filled again. Otherwise filling
    // starts at the new ones: the second round of a list of 60 starts at 25.
    const int first = m_needsSort ? 0 : startIndex;
    for (int i = 0; i < shown.count() && i < m_notes.count(); ++i) {
        // Also an older editor that was left with a note no longer at its place.
        if (i >= first || m_editorNotes.value(shown.at(i)) != m_notes.at(i))
            fillEditor(shown.at(i), m_notes.at(i));
    }
    insertSectionLabels();
    // Cleared only here, because the choice of the first editor to fill still reads it after the
    // sort.
    m_needsSort = false;
}

void NotesListView::fillEditor(NoteEditor *editor, const Annotation::Pointer &note)
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    const bool readOnly = m_readOnly || note->isReadOnly();
    QString author;
    if (note->author().isEmpty() && profiles && shownProfileUuid(note) == profiles->selfUuid())
        author = profiles->selfAuthorName();
    // Entered before the setters run, so that an edit reported while the editor is being filled
    // would go to this note and not to the one it held before.
    m_editorNotes.insert(editor, note);
    editor->setAuthor(author);
    editor->setReadOnly(readOnly);
    editor->setModifiedTime(note->modificationTime());
    editor->setUuid(note->uuid());
    editor->setNote(note->note());
    editor->setNoteColor(note->color(false), note->color(true));
    // A reused editor would otherwise go on showing the photo of its previous note until the
    // profile arrives, or for good if it does not.
    editor->setProfilePhoto(IProfileService::defaultWebProfilePhoto());
    editor->update();
}

void NotesListView::insertSectionLabels()
{
    auto *frameLayout = static_cast<QVBoxLayout *>(m_editorsFrame->layout());
    // Walked backwards, so that taking an item out does not shift those still to be visited.
    // Deleting a layout item leaves its widget alone, so the label is deleted separately.
    for (int i = frameLayout->count() - 1; i >= 0; --i) {
        if (auto *label = qobject_cast<QLabel *>(frameLayout->itemAt(i)->widget())) {
            delete frameLayout->takeAt(i);
            delete label;
        }
    }
    int inserted = 0;
    for (int i = 0; i < m_notes.count(); ++i) {
        const QString key = m_groupKeys.value(m_notes.at(i));
        // A label goes wherever the key changes, which gives one per section only while m_notes is
        // sorted by key.
        if (i > 0 && key == m_groupKeys.value(m_notes.at(i - 1)))
            continue;
        auto *label = new QLabel(m_editorsFrame);
        label->setObjectName(QStringLiteral("groupLabel"));
        // The key also contains the source id, so the heading takes the name from the collection
        // instead.
        label->setText(key.isEmpty() ? tr("PRIVATE ANNOTATIONS")
                                     : tr("GROUP: ")
                                       + m_noteCollection->sourceName(m_notes.at(i)).toUpper());
        // Past the end while editors are still missing; the next rebuild
        // puts it right.
        frameLayout->insertWidget(qMin(i + inserted, frameLayout->count()), label);
        // Each label pushes the following editors down by one. With two private notes and one of a
        // group, the labels go in at 0 and at 2 + 1 = 3, right before the third editor.
        ++inserted;
    }
}

void NotesListView::updateProfilePhotos()
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    if (!profiles)
        return;
    QStringList uuids;
    for (const Annotation::Pointer &note : qAsConst(m_notes)) {
        const QString uuid = shownProfileUuid(note);
        if (!uuid.isEmpty())
            uuids.append(uuid);
    }
    // Answers come back through fetchedWebProfile or fetchWebProfileFailed. Each round of a
    // rebuild asks again, which is how editors added in a later round get their photos.
    for (const QString &uuid : qAsConst(uuids))
        profiles->getProfile(uuid);
}

bool NotesListView::updateOneNoteEditor(const Annotation::Pointer &note,
                                        Annotation::ChangeDetails details)
{
    // False tells noteModified that no editor was updated; true means the note has one, even if
    // its values were already equal.
    if (!isVisible())
        return false;
    NoteEditor *editor = editorOfNote(note);
    if (!editor)
        return false;
    const bool all = details.testFlag(Annotation::AllChanged);
    // If an edit typed in this editor comes back as a change, the texts are already equal and the
    // editor is not set again.
    if ((all || details.testFlag(Annotation::NoteChanged)) && editor->note() != note->note())
        editor->setNote(note->note());
    if ((all || details.testFlag(Annotation::TimeChanged))
        && editor->modifiedTime() != note->modificationTime())
        editor->setModifiedTime(note->modificationTime());
    if ((all || details.testFlag(Annotation::IdChanged)) && editor->uuid() != note->uuid())
        editor->setUuid(note->uuid());
    // The stored and the displayed colour are set together, so a difference in either one updates
    // both.
    if ((all || details.testFlag(Annotation::ColorChanged))
        && (editor->noteColor() != note->color(false)
            || editor->displayColor() != note->color(true)))
        editor->setNoteColor(note->color(false), note->color(true));
    editor->repaint();
    return true;
}

QList<NoteEditor *> NotesListView::editors() const
{
    if (!m_editorsFrame)
        return {};
    // Children come in the order they were created, which matches the layout because editors are
    // added and removed only at its end. Raising or lowering an editor would change that order and
    // pair editors with the wrong notes.
    return m_editorsFrame->findChildren<NoteEditor *>(QString(), Qt::FindDirectChildrenOnly);
}

Annotation::Pointer NotesListView::noteOfEditor(QObject *editor) const
{
    const Annotation::Pointer note = m_editorNotes.value(qobject_cast<NoteEditor *>(editor));
    // A sender that is not a known editor gives a null note, just as a note that was removed does.
    return note && m_notes.contains(note) ? note : Annotation::Pointer();
}

NoteEditor *NotesListView::editorOfNote(const Annotation::Pointer &note) const
{
    for (auto it = m_editorNotes.cbegin(); it != m_editorNotes.cend(); ++it) {
        if (it.value() == note)
            return it.key();
    }
    return nullptr;
}

QString NotesListView::shownProfileUuid(const Annotation::Pointer &note) const
{
    // A read-only note without a profile keeps its empty uuid, so it is not shown as the user's
    // own. For other notes the user's uuid is only returned here; editNote is what writes it into
    // the note.
    if (!note->profileUuid().isEmpty() || note->isReadOnly())
        return note->profileUuid();
    const IProfileService::Pointer profiles = IProfileService::instance();
    return profiles ? profiles->selfUuid() : QString();
}

#include "moc_NotesListView.cpp"
