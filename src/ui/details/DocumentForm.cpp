/*
 * Wraps a DocumentEditor in a modal dialog, either to create a document or to edit an existing
 * one. Both entry points build the dialog, hand the editor its models and document, block in
 * exec() and then delete the dialog. While it is open, a timer calls the editor's save() twice a
 * second, so the document can change before the user presses Save. Button presses are routed by
 * role to the editor's save() or reset() and to closing the dialog.
 */
#include "ui/details/DocumentForm.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "shared/system/DesktopServices.h"
#include "ui/details/DocumentEditor.h"

#include "ui_DocumentForm.h"

DocumentForm::DocumentForm(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::DocumentForm)
{
    // setupUi creates the child widgets, so it must precede every use of m_ui's members below.
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::clicked, this, &DocumentForm::buttonPressed);
    connect(m_ui->metadataWidget, &DocumentEditor::modifiedChanged, this,
            &DocumentForm::editorModifiedChanged);
    connect(m_ui->metadataWidget, &DocumentEditor::fileOpenRequested, this,
            [this](const Document::Pointer &document, const DocumentFile &file,
                   DocumentFileFetcher::ViewerType) { handleFileOpenRequest(document, file); });
    m_ui->buttonBox->button(QDialogButtonBox::Save)->setEnabled(false);
    m_ui->buttonBox->button(QDialogButtonBox::Reset)->setEnabled(false);
    connect(&m_timer, &QTimer::timeout, this, &DocumentForm::updateModelFromGui);
    // Ticks need an event loop, so the first save comes from within exec(), after the callers have
    // set the document.
    m_timer.start(500);
}

DocumentForm::~DocumentForm()
{
    // Frees only the Ui struct; the widgets are children of the dialog and go with it.
    delete m_ui;
}

DocumentEditor *DocumentForm::editor() const
{
    return m_ui->metadataWidget;
}

void DocumentForm::updateModelFromGui()
{
    m_ui->metadataWidget->save();
}

void DocumentForm::buttonPressed(QAbstractButton *button)
{
    switch (m_ui->buttonBox->buttonRole(button)) {
    case QDialogButtonBox::ResetRole:
        m_ui->metadataWidget->reset();
        break;
    case QDialogButtonBox::AcceptRole:
        // Catches edits made since the last timer tick, up to 500 ms ago, before the dialog
        // closes.
        m_ui->metadataWidget->save();
        accept();
        break;
    default:
        reject();
        break;
    }
}

void DocumentForm::editorModifiedChanged(bool modified)
{
    // Only the change to modified matters. With saves running every half second, a cleared flag
    // does not mean there is nothing left to accept or reset, so the buttons stay enabled once
    // switched on.
    if (!modified)
        return;
    m_ui->buttonBox->button(QDialogButtonBox::Save)->setEnabled(true);
    m_ui->buttonBox->button(QDialogButtonBox::Reset)->setEnabled(true);
}

void DocumentForm::handleFileOpenRequest(const Document::Pointer &document,
                                         const DocumentFile &file)
{
    Q_UNUSED(document)
    // Outside the main window there is no built-in viewer to open it in.
    DesktopServices::openUrl(file.localFile());
}

// Returns a null pointer when the dialog is cancelled or no title is given, so callers must check
// the result.
Document::Pointer
DocumentForm::createDocument(const QMap<DocumentEnums::Field, FieldsModel *> &autoCompleteModels,
                             FieldsModel *peopleModel, SearchEngine *searchEngine,
                             EventLog *eventLog, QWidget *parent)
{
    // Type and confirmed state are set before the editor receives the document, so the form starts
    // from them.
    Document::Pointer document = Document::create();
    document->setType(Document::JournalArticle);
    document->setFieldValue(Document::ConfirmedField, true);

    auto *dialog = new DocumentForm(parent);
    dialog->setWindowTitle(tr("New Document"));
    DocumentEditor *editor = dialog->editor();
    editor->setAutoCompleteFieldsModels(autoCompleteModels);
    editor->setPeopleEditAutoCompleteFieldsModel(peopleModel);
    editor->setSearchEngine(searchEngine);
    editor->setEventLog(eventLog);
    editor->catalogLinkBadge()->hide();
    editor->setDocument(document);

    Document::Pointer result;
    // The placeholder title shows as the field's hint: a field left as it
    // came keeps it, one the user emptied means no title. The record
    // refuses a blank title, so the form's own text decides.
    const auto *title = qobject_cast<QTextEdit *>(editor->fieldEditor(Document::TitleField));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // An untouched title is empty but unmodified, so it passes; one typed and then cleared is
    // empty and modified, so no document results. These reads need the live editor and must stay
    // ahead of the delete below.
    const bool titleEmptied = editor->editorFieldValue(Document::TitleField).toString().isEmpty()
            && title && title->document()->isModified();
    if (accepted && !titleEmptied
        && !document->fieldValue<QString>(Document::TitleField).isEmpty()) {
        document->setFieldValue(Document::ImporterField, int(DocumentEnums::ManualImporter));
        // One timestamp serves both fields, so a new document's added and modified times are
        // identical.
        const QDateTime now = QDateTime::currentDateTime();
        document->setFieldValue(Document::AddedField, now);
        document->setFieldValue(Document::ModifiedField, now);
        result = document;
    }
    delete dialog;
    return result;
}

// Nothing is returned: changes reach the caller through the shared document that the editor saves
// into.
void DocumentForm::editDocument(const Document::Pointer &document,
                                const QMap<DocumentEnums::Field, FieldsModel *> &autoCompleteModels,
                                FieldsModel *peopleModel, SearchEngine *searchEngine,
                                QWidget *parent)
{
    // exec() runs a nested event loop in which the parent may be destroyed, taking the dialog
    // along. The QPointer then turns null and the final delete does nothing.
    QPointer<DocumentForm> dialog = new DocumentForm(parent);
    DocumentEditor *editor = dialog->editor();
    editor->setAutoCompleteFieldsModels(autoCompleteModels);
    editor->setPeopleEditAutoCompleteFieldsModel(peopleModel);
    editor->setDocument(document);
    editor->setSearchEngine(searchEngine);
    dialog->setWindowTitle(tr("Edit Document"));
    dialog->exec();
    delete dialog.data();
}

#include "moc_DocumentForm.cpp"
