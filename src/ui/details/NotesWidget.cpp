/*
 * Joins a rich-text note editor and a sticky-note list into one page that follows a single
 * document. Text reaches the editor from setDocument, setNote, setFieldValue and the observer
 * call-back, and leaves through note(), which cuts it to the field's limit on the way. setDocument
 * moves the observer registration from the old document to the new one, so call-backs concern the
 * document shown. What is visible depends on m_selectionCount and on whether m_noteCollection is
 * empty, and updateLabelVisibility works it out from both.
 */
#include "ui/details/NotesWidget.h"

#include "ui_NotesWidget.h"

#include "data/FieldDescriptor.h"
#include "data/QueuedObserverHandOver.h"
#include "localData/NoteCollection.h"

NotesWidget::NotesWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::NotesWidgetClass)
    , m_noteCollection(new NoteCollection(this))
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    // Set before setDocument can register this page with a document, so that a registration finds
    // the hand-over in place.
    setThreadHandOver(m_handOver.data());

    QFont larger = font();
    larger.setPointSize(larger.pointSize() + 1);
    setFont(larger);

    m_ui->setupUi(this);
    m_ui->scrollArea->setFrameStyle(0);
    m_ui->notesEdit->setNoteMarkup(QString());

    // Three signals with different arguments feed one slot without parameters. Qt drops the
    // surplus arguments, and the slot reads the collection afresh.
    connect(m_noteCollection,
            QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationAdded), this,
            &NotesWidget::updateLabelVisibility);
    connect(m_noteCollection,
            QOverload<Annotation::Pointer>::of(&AnnotationCollection::annotationRemoved), this,
            &NotesWidget::updateLabelVisibility);
    connect(m_noteCollection, &NoteCollection::hiddenCountChanged, this,
            &NotesWidget::updateLabelVisibility);

    m_ui->notesListView->setNoteCollection(m_noteCollection);
    connect(m_ui->notesListView, &NotesListView::jumpToNote, this, &NotesWidget::jumpToNote);
    connect(m_ui->notesEdit, &RichNoteEdit::textChanged, this, &NotesWidget::noteTextChanged);

    // Applies the larger font and the form's rules together.
    setStyleSheet(styleSheet());
    setDocument(Document::Pointer(), QString(), 0);
}

NotesWidget::~NotesWidget()
{
    // Before the hand-over goes: no call-back may reach a half-destroyed page.
    unobserveAll();
    // The note collection is a child and empties itself as it goes, after
    // this destructor: its removals must not reach the labels deleted here.
    disconnect(m_noteCollection, nullptr, this, nullptr);
    // This object only holds pointers to the form's widgets. The widgets are children of this
    // page, and QWidget's destructor deletes them later.
    delete m_ui;
}

void NotesWidget::setDocument(const Document::Pointer &document, const QString &fileHash,
                              int selectionCount)
{
    m_selectionCount = selectionCount;
    if (document == m_document)
        return;
    // Must happen while m_document still points to the old document. Once the pointer is
    // overwritten, the old registration could no longer be removed from here.
    if (m_document)
        m_document->removeObserver(this);
    m_document = document;

    m_noteCollection->setFileHash(fileHash);
    m_noteCollection->setDocument(m_document);

    if (m_document) {
        m_document->addObserver(this);
        m_ui->notesEdit->setNoteMarkup(m_document->fieldValue<QString>(DocumentEnums::NoteField));
        setReadOnly(m_document->isReadOnly());
    } else {
        m_ui->notesEdit->setNoteMarkup(QString());
    }

    // Has to follow the calls on the collection above, because it asks the collection whether
    // there are sticky notes.
    updateLabelVisibility();

    // Stays empty when nothing is selected, which clears the grey text left by an earlier
    // selection.
    QString placeholder;
    if (selectionCount == 1)
        placeholder = tr("Enter your notes here");
    else if (selectionCount >= 2)
        placeholder = tr("Add notes to selected documents here");
    m_ui->notesEdit->setGreyText(placeholder);
}

void NotesWidget::setNote(const QString &markup)
{
    m_ui->notesEdit->setNoteMarkup(markup);
}

void NotesWidget::setReadOnly(bool readOnly)
{
    m_ui->notesEdit->setReadOnly(readOnly);
    m_ui->notesListView->setReadOnly(readOnly);
}

void NotesWidget::setSelectionModel(const QSharedPointer<AnnotationSelectionModel> &model)
{
    m_ui->notesListView->setSelectionModel(model);
}

// Although const, this can change what the editor shows: the cut text is written back when the
// editor has no focus.
QString NotesWidget::note() const
{
    // The length test at the end needs this copy, taken before the editor may be rewritten. Asking
    // the editor again would give the cut text, and the notice would not appear.
    const QString markup = m_ui->notesEdit->noteMarkup();
    QString result
            = FieldDescriptor::truncateField(DocumentEnums::NoteField, QVariant(markup)).toString();
    // Show what is stored, unless that would disturb the user's typing.
    if (!m_ui->notesEdit->hasFocus())
        m_ui->notesEdit->setNoteMarkup(result);
    // The editor refuses what the user adds past the limit; a note the
    // program set that long is cut, and the user told.
    if (FieldDescriptor::storedNoteLength(markup) > FieldDescriptor::documentNoteMaxLength())
        m_ui->notesEdit->showOverLengthNotice();
    return result;
}

Document::Pointer NotesWidget::document() const
{
    return m_document;
}

void NotesWidget::setAnnotationService(AnnotationService *service)
{
    m_noteCollection->setAnnotationService(service);
}

void NotesWidget::onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                                     const QVariant &)
{
    // While the user types, their text wins at the next save.
    if (field != DocumentEnums::NoteField || document != m_document || m_ui->notesEdit->hasFocus())
        return;
    // The value passed in is ignored and the field read again, so the editor gets what the
    // document holds at the time of the call.
    m_ui->notesEdit->setNoteMarkup(m_document->fieldValue<QString>(DocumentEnums::NoteField));
}

void NotesWidget::setFieldValue(DocumentEnums::Field field, const QVariant &value)
{
    if (field == DocumentEnums::NoteField)
        m_ui->notesEdit->setNoteMarkup(value.toString());
}

void NotesWidget::jumpToNote(const Annotation::Pointer &note)
{
    // The signal carries a list, so the single note is wrapped in one.
    emit annotationsSelected({note});
}

void NotesWidget::updateLabelVisibility()
{
    // With one document selected and no sticky notes, both the label and the empty list are
    // visible. With two or more selected both are hidden, whatever the collection holds.
    m_ui->noAnnotationsLabel->setVisible(m_noteCollection->allAnnotations().isEmpty()
                                         && m_selectionCount < 2);
    m_ui->notesListView->setVisible(m_selectionCount < 2);
}

#include "moc_NotesWidget.cpp"
