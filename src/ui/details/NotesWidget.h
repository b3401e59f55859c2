#pragma once

#include <QScopedPointer>
#include <QSharedPointer>
#include <QWidget>

#include "data/DocumentObserver.h"
#include "localData/Annotation.h"

class AnnotationSelectionModel;
class AnnotationService;
class NoteCollection;
class QueuedObserverHandOver;
namespace Ui {
class NotesWidgetClass;
}

// The notes page of one main-window tab: the document's general note above
// the sticky notes on its file. Saving is the properties mapper's: it reads
// note() after noteTextChanged().
class NotesWidget : public QWidget, public DocumentObserver
{
    Q_OBJECT

public:
    explicit NotesWidget(QWidget *parent = nullptr);
    ~NotesWidget() override;

    // fileHash, when not empty, narrows the sticky notes to that file. The
    // document already shown only updates the selection count.
    void setDocument(const Document::Pointer &document, const QString &fileHash,
                     int selectionCount);
    void setNote(const QString &markup);
    void setReadOnly(bool readOnly);
    void setSelectionModel(const QSharedPointer<AnnotationSelectionModel> &model);

    // The markup to store, cut to what the note field holds.
    virtual QString note() const;
    virtual Document::Pointer document() const;
    virtual void setAnnotationService(AnnotationService *service);

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

public slots:
    // The note field's value, shown even while the user types.
    void setFieldValue(DocumentEnums::Field field, const QVariant &value);

signals:
    void noteTextChanged();
    void annotationsSelected(const QList<Annotation::Pointer> &annotations);

private slots:
    void jumpToNote(const Annotation::Pointer &note);
    void updateLabelVisibility();

private:
    Ui::NotesWidgetClass *m_ui;
    Document::Pointer m_document;
    NoteCollection *m_noteCollection;
    int m_selectionCount = 0;
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
