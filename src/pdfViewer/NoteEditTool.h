#pragma once

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>

#include "data/CorvantaWebProfile.h"
#include "localData/Annotation.h"
#include "localData/AnnotationObserver.h"
#include "localData/PdfPoint.h"
#include "pdfViewer/PdfWidget.h"
#include "remote/ApiError.h"

class Annotator;
class NoteEditor;
class PdfWidgetImpl;
class QMouseEvent;

namespace PdfViewerTools {

// The viewer's controller of sticky notes: places new notes, opens the
// widget's note editor over a note and turns what the user types into
// changes of the note. A new note lives only here until its first text.
// It also holds the one colour every new note and highlight is made in.
class NoteEditTool : public QObject, public AnnotationObserver
{
    Q_OBJECT

public:
    NoteEditTool(PdfWidgetImpl *widget, NoteEditor *editor, Annotator *annotator);
    ~NoteEditTool() override;

    // The palette's yellow until set.
    static QColor colorForNewAnnotations();
    static void setColorForNewAnnotations(const QColor &color);

    // True when the press is taken: it closed the editor or lands on a note.
    bool mousePressEvent(const QMouseEvent *event);
    bool willServeOnRelease(const QMouseEvent *event) const;
    void mouseReleaseEvent(const QMouseEvent *event, PdfWidget::ToolMode mode, bool selecting);

    void editNote(const Annotation::Pointer &note);
    // A new, unsaved note whose icon's bottom-left corner is the point.
    void addNote(QPoint pos);
    void closeAnnotation();
    void cancelAnnotation();
    void aboutToChangeTool();

    bool isNewNote() const { return m_newNote; }
    bool isInEditMode() const;
    Annotation::Pointer currentNote() const { return m_currentNote; }

    void testUpdateNote(const QString &text, const QString &uuid, const QColor &color)
    {
        updateNote(text, uuid, color);
    }

    void annotationModified(const QString &uuid, Annotation::ChangeDetails details) override;
    void annotationRemoved(const QString &uuid) override;

signals:
    void noteTextChanged(Annotation::Pointer note, QString oldText);

private slots:
    void updateNote(const QString &text, const QString &uuid, const QColor &color);
    void gotProfile(const CorvantaWebProfile::Pointer &profile);
    void gotProfileFailed(const QString &profileUuid, const ApiError &apiError);

private:
    void updateNoteWithProfilePhotoAndStartEditing(const Annotation::Pointer &note);
    void setCurrentNote(const Annotation::Pointer &note);
    void startEditingNote(const Annotation::Pointer &note);
    void updateEditingNote(const Annotation::Pointer &note, Annotation::ChangeDetails details);
    void dropProfileConnections();
    void moveEditorToNote(const Annotation::Pointer &note);
    bool editorReadOnlyFor(const Annotation::Pointer &note) const;
    PdfPoint fixPagePointOnPage(QPoint pos) const;

    PdfWidgetImpl *m_widget;
    NoteEditor *m_editor;
    Annotation::Pointer m_currentNote;
    Annotator *m_annotator;
    bool m_newNote = false;
    bool m_closedOnPress = false;
    QList<QMetaObject::Connection> m_profileConnections;
};

} // namespace PdfViewerTools
