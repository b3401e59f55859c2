#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QSharedPointer>
#include <QWidget>

#include "data/CorvantaWebProfile.h"
#include "localData/Annotation.h"

class AnnotationSelectionModel;
class NoteCollection;
class NoteEditor;
class QFrame;
class QVBoxLayout;

// The sticky notes of a document as a stack of embedded note editors, the
// user's own first, then one section per group. Editors are reused: a
// rebuild adds or removes only the difference, a few at a time, and each
// paint goes on until the editors match the notes.
class NotesListView : public QWidget
{
    Q_OBJECT

public:
    explicit NotesListView(QWidget *parent = nullptr);
    ~NotesListView() override;

    void setNoteCollection(NoteCollection *collection);
    void setSelectionModel(const QSharedPointer<AnnotationSelectionModel> &model);
    // Applies to editors filled from now on.
    void setReadOnly(bool readOnly);

    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    void jumpToNote(const Annotation::Pointer &note);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void noteAdded(const Annotation::Pointer &note);
    void noteModified(const Annotation::Pointer &note, Annotation::ChangeDetails details);
    void noteRemoved(const Annotation::Pointer &note);
    void reset();
    void batchChangeStarted();
    void batchChangeEnded();
    void hiddenCountChanged();
    void editNote(const QString &noteText, const QString &uuid, const QColor &color);
    void removeNote();
    void selectNote();
    void fetchedWebProfile(const CorvantaWebProfile::Pointer &profile);
    void fetchWebProfileFailed(const QString &profileUuid);

private:
    void addNote(const Annotation::Pointer &note);
    void refreshCheck();
    // True when an editor's count or any editor's note differs from m_notes.
    bool editorsOutOfDate() const;
    void sortNotes();
    void doRebuild(int startIndex);
    void fillEditor(NoteEditor *editor, const Annotation::Pointer &note);
    void insertSectionLabels();
    void updateProfilePhotos();
    bool updateOneNoteEditor(const Annotation::Pointer &note, Annotation::ChangeDetails details);
    QList<NoteEditor *> editors() const;
    // The note an editor was filled from, while it is still listed.
    Annotation::Pointer noteOfEditor(QObject *editor) const;
    NoteEditor *editorOfNote(const Annotation::Pointer &note) const;
    // Whose profile the note shows: a note without one is the user's own.
    QString shownProfileUuid(const Annotation::Pointer &note) const;

    NoteCollection *m_noteCollection = nullptr;
    QSharedPointer<AnnotationSelectionModel> m_selectionModel;
    QFrame *m_editorsFrame = nullptr;
    QList<Annotation::Pointer> m_notes;
    QHash<Annotation::Pointer, QString> m_groupKeys;
    bool m_readOnly = false;
    bool m_inBatch = false;
    bool m_needsSort = false;
    // Each editor stays with the note it was filled from, so that a text
    // typed there is never written into another note.
    QHash<NoteEditor *, Annotation::Pointer> m_editorNotes;
    QVBoxLayout *m_layout;
    QMetaObject::Connection m_profileConnection;
};
