// The rows of DocumentEditor's form: building the fixed and generated field
// editors, and loading, reading back and saving the shown document's values.
#include "ui/details/DocumentEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "data/DocumentType.h"
#include "data/FieldValues.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/DateUtils.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/details/DetailsLineEdit.h"
#include "ui/details/ExpandingTextEdit.h"
#include "ui/details/FileListEdit.h"
#include "ui/details/LookupWidget.h"
#include "ui/details/PeopleTextEdit.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/details/StringListEdit.h"
#include "ui/details/UrlListEdit.h"
#include "ui/widgets/ComboBoxNoWheel.h"
#include "ui/widgets/CustomLabelCheckBox.h"
#include "ui/widgets/ImageButton.h"

// ---- building the form

void DocumentEditor::createTopFixedFields()
{
    // The cast relies on a QVBoxLayout having been installed on the editor before this runs.
    auto *mainLayout = static_cast<QVBoxLayout *>(layout());

    auto *typeLabel = new QLabel(tr("Type:"), this);
    typeLabel->setObjectName(QStringLiteral("documentEditorTypeLabel"));
    typeLabel->setFont(editorFont(NormalFont));
    m_typeCombo = new ComboBoxNoWheel(this);
    m_typeCombo->setObjectName(QStringLiteral("documentEditorTypeCombo"));
    m_typeCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // QComboBox emits activated only for a choice made by the user. Selecting an entry from code,
    // as selectTypeInComboBox() does on each load, therefore does not run changeType(), which
    // would treat the load as an edit.
    connect(m_typeCombo, QOverload<int>::of(&QComboBox::activated), this,
            &DocumentEditor::changeType);
    typeLabel->setBuddy(m_typeCombo);
    typeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    typeLabel->setIndent(4);
    auto *typeRow = new QHBoxLayout;
    typeRow->setSpacing(2);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(m_typeCombo);
    mainLayout->addLayout(typeRow);
    setupDocumentTypeComboBox(m_typeCombo);
    // The type row is entered by hand because it sits in a row layout of its own and not in the
    // grid. With the entry in m_fieldEditors, the type takes part in the comparison of save() like
    // the other fields.
    m_fieldEditors.insert(Document::TypeField, m_typeCombo);
    m_fieldLabels.insert(Document::TypeField, typeLabel);
    m_userEditDetector.registerEditor(Document::TypeField, m_typeCombo);

    // The title has no caption label; the grey text inside the empty editor names it instead.
    // setEditorFieldValue() swaps that hint for a record's placeholder title.
    m_titleEdit = new ExpandingTextEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("documentEditorTitleEdit"));
    m_titleEdit->setGreyText(tr("Title"));
    m_titleEdit->setFont(editorFont(TitleFont));
    mainLayout->addWidget(m_titleEdit);
    m_fieldEditors.insert(Document::TitleField, m_titleEdit);
    m_userEditDetector.registerEditor(Document::TitleField, m_titleEdit);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(4, 0, 0, 0);
    // Column 1 holds the editors, so the extra width goes to them and the captions in column 0
    // stay narrow.
    grid->setColumnStretch(1, 1);
    mainLayout->addLayout(grid);

    auto *authors = new PeopleTextEdit(this);
    authors->setObjectName(QStringLiteral("documentEditorAuthorsEdit"));
    authors->setGreyText(tr("Authors"));
    authors->setFont(editorFont(AuthorsFont));
    authors->setAutoCompleteFieldType(Document::AuthorsField);
    // People editors are also kept by field in a hash of their own type, so that code dealing with
    // names reaches them without a cast.
    m_peopleEdits.insert(Document::AuthorsField, authors);
    addFieldToGrid(grid, Document::AuthorsField, tr("Authors:"), authors);
    m_userEditDetector.registerEditor(Document::AuthorsField, authors);

    m_catalogLinkBadge = new CatalogLinkBadge(this);
    // The badge takes a row of its own below the authors and spans the caption and editor columns.
    // Since rows are added at rowCount(), the publication added next lands below it.
    grid->addWidget(m_catalogLinkBadge, grid->rowCount(), 0, 1, 2);

    auto *publication = new ExpandingTextEdit(this);
    publication->setObjectName(QStringLiteral("documentEditorPublicationEdit"));
    publication->setFont(editorFont(PublicationFont));
    addFieldToGrid(grid, Document::PublicationField, tr("Publication:"), publication);
    m_userEditDetector.registerEditor(Document::PublicationField, publication);

    createGridField(grid, tr("Year:"), Document::YearField, false);
    createGridField(grid, tr("Volume:"), Document::VolumeField, false);
    createGridField(grid, tr("Issue:"), Document::IssueField, false);
    createGridField(grid, tr("Pages:"), Document::PagesField, false);

    auto *abstract = new ExpandingTextEdit(this);
    abstract->setObjectName(QStringLiteral("documentEditorAbstractEdit"));
    abstract->setMaximumExpandLines(15);
    // Text pasted into the abstract is reflowed, and reading the field back turns line breaks into
    // spaces in any case; see editorFieldValue().
    abstract->setReflowPastedText(true);
    createVerticalField(tr("Abstract"), abstract, Document::AbstractField);
    m_userEditDetector.registerEditor(Document::AbstractField, abstract);

    auto *tags = new StringListEdit(this);
    tags->setObjectName(QStringLiteral("documentEditorTagsEdit"));
    tags->setItemName(tr("Tag"));
    createVerticalField(tr("Tags"), tags, Document::TagsField);
    m_userEditDetector.registerEditor(Document::TagsField, tags);

    auto *keywords = new StringListEdit(this);
    keywords->setObjectName(QStringLiteral("documentEditorKeywordsEdit"));
    keywords->setItemName(tr("Keyword"));
    createVerticalField(tr("Author Supplied Keywords"), keywords, Document::KeywordsField);
    m_userEditDetector.registerEditor(Document::KeywordsField, keywords);
}

void DocumentEditor::createBottomFixedFields()
{
    auto *mainLayout = static_cast<QVBoxLayout *>(layout());

    auto *urls = new UrlListEdit(this);
    urls->setObjectName(QStringLiteral("documentEditorUrlsEdit"));
    createVerticalField(tr("URLs"), urls, Document::UrlsField);

    // NullField keeps this shared heading out of the per-field hashes, where a single key could
    // not stand for five identifiers. The two members are the way to reach it later.
    const auto catalogIds = createHeaderLabel(tr("Catalog IDs"), Document::NullField);
    m_catalogIdsSpacer = catalogIds.first;
    m_catalogIdsLabel = catalogIds.second;

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(4, 0, 0, 0);
    // The values take the width, not the captions.
    grid->setColumnStretch(1, 1);
    mainLayout->addLayout(grid);
    // The last argument decides whether the row gets a lookup button: ArXiv, DOI and PMID do, ISBN
    // and ISSN do not.
    createGridField(grid, tr("ArXiv:"), Document::ArxivIdField, true);
    createGridField(grid, tr("DOI:"), Document::DoiField, true);
    createGridField(grid, tr("ISBN:"), Document::IsbnField, false);
    createGridField(grid, tr("ISSN:"), Document::IssnField, false);
    createGridField(grid, tr("PMID:"), Document::PmidField, true);
    // This set has to match the identifier rows created above; a new row needs an entry here too.
    m_catalogIdFields = {Document::ArxivIdField, Document::DoiField, Document::IsbnField,
                         Document::IssnField, Document::PmidField};

    // Files are loaded and read through this member and not through the generic editor code, so it
    // must exist before the first value is set.
    m_filesEdit = new FileListEdit(this);
    m_filesEdit->setObjectName(QStringLiteral("documentEditorFilesEdit"));
    createVerticalField(tr("Files"), m_filesEdit, Document::FilesField);
    connect(m_filesEdit, &FileListEdit::fileOpenRequested, this,
            &DocumentEditor::openFileInternally);
    connect(m_filesEdit, &FileListEdit::contextMenuRequested, this,
            &DocumentEditor::showFileContextMenu);

    // The returned pair can be dropped: the label is a child of the editor and the spacer belongs
    // to the layout.
    createHeaderLabel(tr("Other Settings"), Document::NullField);

    auto *dontIndex = new CustomLabelCheckBox(this);
    dontIndex->setText(tr("Unpublished work - exclude from Corvanta Web catalog"));
    dontIndex->setObjectName(QStringLiteral("documentEditorDontIndexCheckBox"));
    mainLayout->addWidget(dontIndex);
    // The check box carries its own text, so the field gets no entry in m_fieldLabels, and code
    // that looks for its label has to expect null.
    m_fieldEditors.insert(Document::HideFromCorvantaWebIndexField, dontIndex);
    watchCheckBoxInput(dontIndex);
}

// Adds a row for each field that has no editor yet, and so has to run after the fixed fields are
// created; otherwise it would generate a second editor for the year or the title. A null layout
// means the editor's own main layout.
void DocumentEditor::createNormalFields(QBoxLayout *layout)
{
    // The rows appear in the numeric order of the Field enum, so renumbering the enum reorders the
    // form.
    for (int value = 0; value <= Document::LastField; ++value) {
        const auto field = static_cast<Document::Field>(value);
        if (m_fieldEditors.contains(field) || m_fixedFields.contains(field))
            continue;
        // Fields from AdvisorField to YearField are generated by default; those outside that range
        // appear only when they were asked for as additional fields.
        if (!((field >= Document::AdvisorField && field <= Document::YearField)
              || m_additionalFields.contains(field)))
            continue;
        // Generic is enough at this point, because initializeEditors() replaces the caption by the
        // one of the document's type. The editor kind must come from the same Generic descriptor
        // that setEditorFieldValue() and editorFieldValue() use, or their casts would not fit the
        // widget.
        const FieldDescriptor descriptor(field, Document::Generic);
        QWidget *widget = createFieldEditor(descriptor);
        if (!widget)
            continue;
        QBoxLayout *target = layout ? layout : static_cast<QBoxLayout *>(this->layout());
        createHeaderLabel(descriptor.fieldCaption(), field, target);
        target->addWidget(widget);
        m_fieldEditors.insert(field, widget);
        m_userEditDetector.registerEditor(field, widget);
    }
    // Runs last so that the generated editors get their limits as well. The call covers the whole
    // m_fieldEditors table, and repeating it just sets the same limits again.
    limitFieldLengths();
}

void DocumentEditor::limitFieldLengths()
{
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        const Document::Field field = it.key();
        const FieldDescriptor::DataType type = FieldDescriptor::fieldDataType(field);
        // People, URLs, files and the note are cut by rules of their own.
        if (field == Document::NoteField
            || (type != FieldDescriptor::StringType && type != FieldDescriptor::IntType
                && type != FieldDescriptor::StringSetType))
            continue;
        const int limit = FieldDescriptor::maxLength(field);
        // The order of these tests matters. For a list the limit applies to each item, so a tag
        // list may be longer in total than the limit of one tag; it must not fall through to the
        // branch that limits a whole text. Names are left out for the same reason, as they are cut
        // by save().
        if (auto *list = qobject_cast<StringListEdit *>(it.value()))
            list->setItemMaxLength(limit);
        else if (qobject_cast<PeopleEdit *>(it.value()))
            continue;
        else if (auto *text = qobject_cast<ExpandingTextEdit *>(it.value()))
            text->setMaxLength(limit);
        else if (auto *line = qobject_cast<QLineEdit *>(it.value()))
            line->setMaxLength(limit);
    }
}

QWidget *DocumentEditor::createFieldEditor(const FieldDescriptor &descriptor)
{
    const Document::Field field = descriptor.field();
    QWidget *widget = nullptr;
    // LineEditor and ShortLineEditor share one widget class, and the read and write code treats
    // them alike too. A kind added here needs a branch in setEditorFieldValue() and
    // editorFieldValue() as well, or its values are neither shown nor saved.
    switch (descriptor.editorType()) {
    case FieldDescriptor::LineEditor:
    case FieldDescriptor::ShortLineEditor:
        widget = new DetailsLineEdit(this);
        break;
    case FieldDescriptor::StringListEditor:
        widget = new StringListEdit(this);
        break;
    case FieldDescriptor::PeopleEditor: {
        auto *people = new PeopleTextEdit(this);
        people->setAutoCompleteFieldType(field);
        m_peopleEdits.insert(field, people);
        widget = people;
        break;
    }
    case FieldDescriptor::TextEditor:
        widget = new ExpandingTextEdit(this);
        break;
    case FieldDescriptor::NoteEditor:
        widget = new RichNoteEdit(this);
        break;
    case FieldDescriptor::CheckBoxEditor:
        widget = new QCheckBox(this);
        // Only the check box is set up for input tracking here; the caller registers every
        // generated editor with the edit detector.
        watchCheckBoxInput(widget);
        break;
    default:
        // Nothing has been created at this point, so returning null leaves no stray child widget
        // behind.
        return nullptr;
    }
    widget->setObjectName(QStringLiteral("documentEditor%1Edit").arg(fieldKey(field)));
    return widget;
}

QPair<QSpacerItem *, QLabel *>
DocumentEditor::createHeaderLabel(const QString &caption, Document::Field field, QBoxLayout *layout)
{
    if (!layout)
        layout = static_cast<QBoxLayout *>(this->layout());
    // The gap takes the layout's own spacing on both sides into account: with a spacing of 2 the
    // spacer is 16 - 2 * 2 = 12 pixels high. The spacing must be set before the headers are
    // created, because the height is not worked out again here.
    auto *spacer = new QSpacerItem(0, categorySpacing() - 2 * layout->spacing(), QSizePolicy::Fixed,
                                   QSizePolicy::Fixed);
    auto *label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("documentEditor%1HeaderLabel").arg(fieldKey(field)));
    label->setIndent(4);
    label->setFont(editorFont(HeaderFont));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(spacer);
    layout->addWidget(label);
    // NullField is shared by several headings. Storing them would let each one overwrite the entry
    // of the one before.
    if (field != Document::NullField) {
        m_headerSpacers.insert(field, spacer);
        m_fieldLabels.insert(field, label);
    }
    return qMakePair(spacer, label);
}

// Puts the caption above the widget over the full width, unlike addFieldToGrid(), which puts it to
// the left. Registering with the edit detector is left to the caller.
void DocumentEditor::createVerticalField(const QString &caption, QWidget *widget,
                                         Document::Field field, QBoxLayout *layout)
{
    if (!layout)
        layout = static_cast<QBoxLayout *>(this->layout());
    createHeaderLabel(caption, field, layout);
    layout->addWidget(widget);
    m_fieldEditors.insert(field, widget);
}

QLabel *DocumentEditor::createFieldLabel(Document::Field field, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("documentEditor%1Label").arg(fieldKey(field)));
    label->setAutoFillBackground(true);
    label->setFont(editorFont(NormalFont));
    m_fieldLabels.insert(field, label);
    return label;
}

void DocumentEditor::addFieldToGrid(QGridLayout *grid, Document::Field field,
                                    const QString &caption, QWidget *widget)
{
    // rowCount() is read once, before anything is added: adding the label enlarges the grid, and a
    // second call would put the editor one row lower than its caption.
    const int row = grid->rowCount();
    grid->addWidget(createFieldLabel(field, caption), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(widget, row, 1);
    m_fieldEditors.insert(field, widget);
}

DetailsLineEdit *DocumentEditor::createGridField(QGridLayout *grid, const QString &caption,
                                                 Document::Field field, bool hasLookup)
{
    auto *edit = new DetailsLineEdit(this);
    edit->setObjectName(QStringLiteral("documentEditor%1Edit").arg(fieldKey(field)));
    edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_userEditDetector.registerEditor(field, edit);
    addFieldToGrid(grid, field, caption, edit);
    if (hasLookup) {
        // addFieldToGrid() has just appended the row, so it is the last one, and the lookup widget
        // ends up in column 2 next to its editor.
        const int row = grid->rowCount() - 1;
        auto *button = new ImageButton(QSize(16, 16), this);
        button->setObjectName(
                QStringLiteral("documentEditor%1LookupToolButton").arg(fieldKey(field)));
        button->setToolTip(tr("Lookup"));
        button->setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/magnifier.png")));
        auto *lookup = new LookupWidget(this);
        // Not expanding: a tall pane would otherwise spread the identifier
        // rows apart.
        lookup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        lookup->setLookupButton(button);
        lookup->setObjectName(QStringLiteral("documentEditor%1LookupButton").arg(fieldKey(field)));
        grid->addWidget(lookup, row, 2);
        // Both directions are stored: the clicked widget leads to its field, and a field leads to
        // its widget when the button is to be enabled or disabled.
        m_lookupWidgetFields.insert(lookup, field);
        m_lookupWidgets.insert(field, lookup);
        connect(lookup, &LookupWidget::clicked, this, &DocumentEditor::lookupIdentifier);
        // Each change of the text, typed or set from code, reaches lookupFieldTextChanged().
        connect(edit, &QLineEdit::textChanged, this, &DocumentEditor::lookupFieldTextChanged);
    }
    return edit;
}

void DocumentEditor::setupDocumentTypeComboBox(QComboBox *combo)
{
    for (int id : DocumentType::typeIds()) {
        const Option<DocumentType> type = DocumentType::fromId(id);
        // An id without a type behind it is left out of the combo and does not end the loop.
        if (!type.hasValue())
            continue;
        combo->addItem(QIcon(), type.value().caption(),
                       QVariant::fromValue(static_cast<Document::Type>(id)));
    }
    // Sorting by caption means that an entry's index says nothing about its type, and the order
    // changes with the language. The type travels with the entry as item data, so look entries up
    // by that data.
    combo->model()->sort(0, Qt::AscendingOrder);
}

void DocumentEditor::selectTypeInComboBox(Document::Type type, QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.canConvert<Document::Type>() && data.value<Document::Type>() == type) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

Document::Type DocumentEditor::documentType() const
{
    // A combo showing no entry stands for a document without a type, whose
    // fields are the generic ones.
    if (m_typeCombo->currentIndex() < 0)
        return Document::Generic;
    const QVariant data = m_typeCombo->currentData();
    if (!data.canConvert<Document::Type>())
        return static_cast<Document::Type>(0);
    return data.value<Document::Type>();
}

void DocumentEditor::setDocumentType(Document::Type type)
{
    // Selecting from code does not emit activated, so the visible fields have to be updated
    // explicitly.
    selectTypeInComboBox(type, m_typeCombo);
    updateVisibleFieldsForDocumentContentAndType();
}

QList<Document::Field> DocumentEditor::singleDocumentFields()
{
    return {Document::AbstractField, Document::ArxivIdField, Document::DoiField,
            Document::FilesField,    Document::IsbnField,    Document::IssnField,
            Document::PmidField,     Document::TitleField,   Document::UuidField,
            Document::KeywordsField};
}

// ---- loading, reading back and saving values

void DocumentEditor::setDocument(Document::Pointer document)
{
    // Raised for the whole load so that filling the editors can be told apart from edits by the
    // user. Both ways out of this method lower it again.
    ++m_updateDepth;
    if (m_document) {
        Document::Pointer previous = m_document;
        // The member is cleared before the observer is removed, so a notification arriving in
        // between finds no shown document. The local pointer still refers to the old one for
        // removeObserver().
        m_document.reset();
        previous->removeObserver(this);
    }
    m_document = document;
    // A hidden badge is not given the document here.
    if (!m_catalogLinkBadge->isHidden())
        static_cast<CatalogLinkBadge *>(m_catalogLinkBadge)->setUserDocument(document);
    if (m_document) {
        m_document->addObserver(this);
        updateVisibleFields();
        updateTabOrder();
        // Cleared only after the editors are filled, so a change flag raised by the load itself
        // does not survive it.
        m_modified = false;
        emit modifiedChanged(false);
        updateHideFromCorvantaWebEnabledState();
        updateLayoutIfContainedInScrollArea();
        --m_updateDepth;
        // Sent after the depth is lowered, so that a receiver that edits the form at once is not
        // taken for part of the load.
        emit documentSet(m_document);
        return;
    }
    // Without a document the form falls back to the generic fields. The remembered values are
    // dropped because they belong to the old document; save() returns early in this state and does
    // not need them.
    selectTypeInComboBox(Document::Generic, m_typeCombo);
    updateVisibleFieldsForDocumentContentAndType();
    m_loadedValues.clear();
    --m_updateDepth;
}

void DocumentEditor::reset()
{
    // The document is unregistered, registered again and loaded in full, exactly as if it were a
    // new one, and the remembered values are taken afresh.
    setDocument(m_document);
}

void DocumentEditor::updateVisibleFields()
{
    if (!m_document)
        return;
    if (m_document->isTypeSet()) {
        selectTypeInComboBox(m_document->type(), m_typeCombo);
        updateVisibleFieldsForDocumentContentAndType();
    } else {
        // The generic entry is selected first so that the visibility pass works with a real type,
        // and the combo is emptied afterwards. The empty state must be in place before the loaded
        // values are remembered: the type then reads back as an invalid value, and save() stores
        // no type unless the user picks one.
        selectTypeInComboBox(Document::Generic, m_typeCombo);
        updateVisibleFieldsForDocumentContentAndType();
        m_typeCombo->setCurrentIndex(-1);
    }
    m_contextFile = DocumentFile();
    // Every editor holds the document's value, shown or not; the visibility
    // pass loaded the fields of the type and those holding a value.
    QList<FieldDescriptor> rest;
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        // isHidden() is true only for a widget hidden explicitly, while isVisible() would also be
        // false whenever the window itself is not shown yet. Files and URLs are loaded here in
        // either case.
        if (it.value()->isHidden() || it.key() == Document::FilesField
            || it.key() == Document::UrlsField)
            rest.append(FieldDescriptor(it.key(), documentType()));
    }
    initializeEditors(rest);
    // The old values go first and every editor is read back only after the last one has been
    // filled. Read earlier, an editor would give the previous document's value, and save() would
    // take the difference for an edit.
    m_loadedValues.clear();
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it)
        rememberLoadedValue(it.key());
    m_docReadOnly = m_document->isReadOnly();
    setFieldsReadOnly(m_docReadOnly);
}

void DocumentEditor::initializeEditors(const QList<FieldDescriptor> &fields)
{
    for (const FieldDescriptor &descriptor : fields) {
        const Document::Field field = descriptor.field();
        // Without a document each value is invalid, which empties the editors of the given fields.
        const QVariant value = m_document ? m_document->fieldValue<QVariant>(field) : QVariant();
        setEditorFieldValue(field, value, UnknownReason);
        QLabel *label = m_fieldLabels.value(field);
        // The label of the type keeps its fixed text. Other captions can depend on the document
        // type, so they are set on each load, and comparing first spares a new layout when nothing
        // changed.
        if (label && field != Document::TypeField) {
            const QString caption = descriptor.fieldCaption() + QLatin1Char(':');
            if (label->text() != caption)
                label->setText(caption);
        }
    }
}

// Gives people and URLs one line each and joins plain string lists with semicolons, so the strings
// a and b become "a; b". A custom type other than these two gives an empty string; files, for
// example, are shown without this text.
QString DocumentEditor::variantToString(const QVariant &value)
{
    if (value.userType() >= QMetaType::User) {
        if (value.canConvert<QList<QStringList>>()) {
            m_peopleLineTypes.clear();
            QString text;
            const QList<QStringList> people = value.value<QList<QStringList>>();
            for (const QStringList &name : people) {
                if (name.isEmpty())
                    continue;
                if (!text.isEmpty())
                    text += QLatin1Char('\n');
                PeopleEdit::FormatStatus status = PeopleEdit::KeepAsEntered;
                // The last part of a name is put in front: the parts Anna, B, Lee become "Lee,
                // Anna B" with AutoFormat, while a name of one part, such as Study Group, stays as
                // it is with KeepAsEntered. Empty names add neither a line nor a status, which
                // keeps the two lists in step.
                text += name.last();
                if (name.size() > 1) {
                    text += QStringLiteral(", ")
                            + name.mid(0, name.size() - 1).join(QLatin1Char(' '));
                    status = PeopleEdit::AutoFormat;
                }
                m_peopleLineTypes.append(status);
            }
            return text;
        }
        if (value.canConvert<QList<QUrl>>()) {
            QStringList lines;
            const QList<QUrl> urls = value.value<QList<QUrl>>();
            for (const QUrl &url : urls)
                lines.append(url.toString());
            return lines.join(QLatin1Char('\n'));
        }
        return QString();
    }
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral("; "));
    return value.toString();
}

// Converts a stored value to what its editor shows. Fields with a special form are handled first;
// the rest goes by the kind of editor. Changes to a conversion here need the matching change in
// editorFieldValue(), or the value will not come back as it went in.
void DocumentEditor::setEditorFieldValue(Document::Field field, const QVariant &value,
                                         SetReason reason)
{
    // Has to come first for people, because it also fills m_peopleLineTypes, which the people
    // branch below hands to the editor.
    QString text = variantToString(value);
    if (field == Document::DayField || field == Document::MonthField
        || field == Document::YearField) {
        const int number = value.toInt();
        // Zero stands for no date part and is shown as an empty field; reading back turns the
        // empty text into 0 again. A month of 3 is shown as "March" in an English locale, while
        // days and years keep their digits.
        if (number == 0)
            text.clear();
        else if (field == Document::MonthField)
            text = QLocale().monthName(number, QLocale::LongFormat);
    }
    if (field == Document::UrlsField) {
        auto *urls = qobject_cast<UrlListEdit *>(m_fieldEditors.value(field));
        // A list being edited is left alone, whether the focus is on it or on a widget inside it.
        // The field returns here, so a new URL list is not reported as an automatic change.
        if (urls && !urls->hasFocus() && !urls->isAncestorOf(QApplication::focusWidget()))
            urls->setUrlList(value.value<QList<QUrl>>());
        return;
    }
    // A PMID of 0 means none, and a value that is not a number converts to 0 as well, so both
    // leave the field empty.
    if (field == Document::PmidField && value.toULongLong() == 0)
        text.clear();
    if (field == Document::FilesField) {
        m_filesEdit->setFileList(value.value<QList<DocumentFile>>(), m_document);
        return;
    }
    // The editor shows the date in the converted form, which can differ from the stored free text.
    // The stored text still survives a save, because the comparison uses what the editor read back
    // after loading.
    if (field == Document::DateAccessedField)
        text = DateUtils::freeTextToYYYYMMDDString(value.toString());
    if (field == Document::TitleField) {
        // A record's placeholder title is the field's hint, not its text:
        // what the user types replaces it, and a field left empty keeps it.
        const bool placeholder = Document::isDefaultTitle(text);
        m_titleEdit->setGreyText(placeholder ? text : tr("Title"));
        m_titleEdit->viewport()->update();
        if (placeholder)
            text.clear();
    }
    QWidget *editor = m_fieldEditors.value(field);
    // The type is chosen in the combo by selectTypeInComboBox() and not through this method.
    // Fields without an editor are ignored.
    if (field == Document::TypeField || !editor)
        return;
    // Writing a field can send its value back here. During a save the focused editor keeps its
    // text, so the user's cursor and typing are not disturbed.
    if (m_saving && editor->hasFocus())
        return;

    QString previous;
    bool changed = false;
    switch (FieldDescriptor(field, Document::Generic).editorType()) {
    case FieldDescriptor::LineEditor:
    case FieldDescriptor::ShortLineEditor:
    case FieldDescriptor::IdentifierEditor: {
        auto *lineEdit = qobject_cast<QLineEdit *>(editor);
        if (!lineEdit)
            break;
        if (FieldDescriptor(field, Document::Generic).editorType()
            == FieldDescriptor::IdentifierEditor) {
            if (text == QLatin1String("0"))
                text.clear();
            // The button is updated with the final text, after a lone "0" has been turned into an
            // empty field.
            updateLookupButtonEnabledState(field, text);
        }
        previous = lineEdit->text();
        changed = previous != text;
        // QLineEdit::setText() is not virtual, so a call through the base pointer would bypass a
        // setText() declared by DetailsLineEdit.
        if (auto *details = qobject_cast<DetailsLineEdit *>(lineEdit))
            details->setText(text);
        else
            lineEdit->setText(text);
        if (QCompleter *completer = m_completers.value(field))
            lineEdit->setCompleter(completer);
        break;
    }
    case FieldDescriptor::StringListEditor:
    case FieldDescriptor::TextEditor:
    case FieldDescriptor::PeopleEditor: {
        auto *textEdit = qobject_cast<QTextEdit *>(editor);
        if (!textEdit)
            break;
        previous = textEdit->toPlainText();
        changed = previous != text;
        if (auto *people = qobject_cast<PeopleEdit *>(editor)) {
            // Both are set before the text, so that they are in place when the editor reacts to
            // it, and also when the text is unchanged. Different names can show the same text: the
            // parts Anna, B, Lee and the parts Anna B, Lee both give "Lee, Anna B". save() needs
            // the stored parts to tell them apart.
            people->setLineType(m_peopleLineTypes);
            people->setStoredPeople(value.value<QList<QStringList>>());
        }
        // Plain: a value is never read as markup. A field that holds only
        // so much is given no more: laying out a value imported whole (a
        // title of millions of characters) would hold the window first.
        const auto *expanding = qobject_cast<ExpandingTextEdit *>(editor);
        const int held = expanding ? expanding->maxLength() : 0;
        // An equal text is not set again, because setPlainText() resets the cursor and the undo
        // history. A limit of 0 means no limit; with a limit of 5 the text "abcdefg" is shown as
        // "abcde". The stored value stays whole until this field is edited, as the shortened text
        // is also what is remembered as loaded.
        if (changed)
            textEdit->setPlainText(held > 0 ? text.left(held) : text);
        // Modified from here on means changed by the user.
        textEdit->document()->setModified(false);
        break;
    }
    case FieldDescriptor::NoteEditor:
        // Notes and check boxes do not set the changed flag, so they are filled without a report
        // whatever the reason.
        if (auto *note = qobject_cast<RichNoteEdit *>(editor))
            note->setNoteMarkup(text);
        break;
    case FieldDescriptor::CheckBoxEditor:
        if (auto *button = qobject_cast<QAbstractButton *>(editor))
            button->setChecked(value.toBool());
        break;
    default:
        qWarning() << "Unable to set editor text for field" << field;
        return;
    }
    // Reached only when an editor was actually filled. The previous text was read before the new
    // one was set, so both sides of the change are known here.
    if (reason != UnknownReason && changed)
        registerAutomaticChange(field, reason, previous, text);
}

// The counterpart of setEditorFieldValue(): it reads an editor and turns the shown form back into
// a value. The kind of the result depends on the field: a string, a string set, a list of names, a
// bool, a number or a file list.
QVariant DocumentEditor::editorFieldValue(Document::Field field) const
{
    QWidget *editor = m_fieldEditors.value(field);
    if (!editor) {
        LOG << "ASSERT: (editorWidget)";
        return QVariant();
    }
    QVariant result;
    switch (FieldDescriptor(field, Document::Generic).editorType()) {
    case FieldDescriptor::LineEditor:
    case FieldDescriptor::ShortLineEditor:
    case FieldDescriptor::IdentifierEditor:
        if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
            result = lineEdit->text();
        break;
    case FieldDescriptor::StringListEditor:
        if (auto *list = qobject_cast<StringListEdit *>(editor))
            result = list->stringSet();
        break;
    case FieldDescriptor::PeopleEditor:
        if (auto *people = qobject_cast<PeopleEdit *>(editor))
            result = QVariant::fromValue(people->people());
        break;
    case FieldDescriptor::TextEditor:
        if (auto *textEdit = qobject_cast<QTextEdit *>(editor))
            result = textEdit->toPlainText();
        break;
    case FieldDescriptor::NoteEditor:
        if (auto *note = qobject_cast<RichNoteEdit *>(editor))
            result = note->noteMarkup();
        break;
    case FieldDescriptor::CheckBoxEditor:
        if (auto *button = qobject_cast<QAbstractButton *>(editor))
            result = button->isChecked();
        break;
    default:
        break;
    }
    if (field == Document::DayField || field == Document::MonthField || field == Document::YearField
        || field == Document::PmidField) {
        const QString text = result.toString().trimmed();
        // An empty field reads as 0, the value that is shown as empty. A month name is turned into
        // its number, while a day, year or PMID that is not empty stays the text that was typed.
        if (text.isEmpty())
            result = 0;
        else if (field == Document::MonthField)
            result = Document::monthFromVariant(text);
    }
    // The files come from their own widget and replace whatever the switch above produced.
    if (field == Document::FilesField)
        result = QVariant::fromValue(m_filesEdit->fileList());
    // Leading and trailing whitespace goes, and each run of spaces or line breaks inside becomes
    // one space, so two paragraphs "a" and "b" read back as "a b". This loss is the reason save()
    // compares with the value read back after loading and not with the document.
    if (result.userType() == QMetaType::QString)
        result = result.toString().simplified();
    return result;
}

QVariant DocumentEditor::savedFormValue(Document::Field field) const
{
    if (field == Document::TypeField) {
        // An empty combo gives an invalid value, not Generic as documentType() does, so that a
        // document without a type is not given one by saving.
        if (m_typeCombo->currentIndex() < 0)
            return QVariant();
        return static_cast<int>(documentType());
    }
    if (field == Document::UrlsField) {
        // URLs need their own branch, as they are read as a list of QUrl and not as text.
        if (auto *urls = qobject_cast<UrlListEdit *>(m_fieldEditors.value(field)))
            return QVariant::fromValue(urls->urlList());
        return QVariant();
    }
    return editorFieldValue(field);
}

bool DocumentEditor::sameFormValue(const QVariant &a, const QVariant &b)
{
    // A type chosen for a document without one is a change, even the type
    // whose number is the default 0.
    if (a.isValid() != b.isValid())
        return false;
    // Both values are now valid or both invalid, so the general comparison decides.
    return Corvanta::valueEquals(a, b);
}

void DocumentEditor::rememberLoadedValue(Document::Field field)
{
    // Without this check editorFieldValue() would log a failed assertion for a field that has no
    // editor.
    if (m_fieldEditors.contains(field))
        m_loadedValues.insert(field, savedFormValue(field));
}

void DocumentEditor::save()
{
    // Without a document there is nothing to write, but the flag is still cleared and announced,
    // so a host that waits for the signal is not left with a modified state.
    if (!m_document) {
        m_modified = false;
        emit modifiedChanged(false);
        return;
    }
    // Set before the first write, since each write can notify the observers of the document, and
    // this editor is one of them.
    m_saving = true;
    // Only what changed since the document was shown is written: a value
    // the editors cannot show exactly (paragraphs of an abstract, a date the
    // parser does not read) stays as stored unless its own field is edited.
    const QList<Document::Field> fields = m_fieldEditors.keys();
    // The keys come from a hash and have no fixed order, so no write may rely on another field
    // having been written before it.
    for (Document::Field field : fields) {
        const QVariant current = savedFormValue(field);
        // Null for a field that is not edited as people; the tests below use that to choose the
        // way of writing.
        auto *people = qobject_cast<PeopleEdit *>(m_fieldEditors.value(field));
        // Two names of one text that changed places are a change of the
        // record: each keeps its own parts.
        if (m_loadedValues.contains(field) && sameFormValue(current, m_loadedValues.value(field))
            && (!people || people->keepsOrder()))
            continue;
        if (people) {
            const QVariant truncated = FieldDescriptor::truncateField(field, current);
            const QList<QStringList> names = truncated.value<QList<QStringList>>();
            const QVector<int> origins = people->peopleOrigins();
            // If the length limits cut nothing, the names go out together with the stored people
            // and their origins, so a name can keep its stored parts although the editor shows
            // only its text. Once a name has been shortened, the list no longer matches what the
            // editor knows, and the plain list is written instead.
            if (names == current.value<QList<QStringList>>())
                m_document->setPeople(field, names, people->storedPeople(), origins);
            else
                m_document->setFieldValue(field, truncated);
        } else if (field == Document::TypeField) {
            // A combo without an entry writes nothing and leaves the document's type as it is.
            if (current.isValid())
                m_document->setType(documentType());
        } else if (field == Document::FilesField) {
            m_document->setFiles(m_filesEdit->fileList());
        } else if (field == Document::UrlsField) {
            m_document->setUrls(current.value<QList<QUrl>>());
        } else {
            // The value is cut to the stored length here too, as not every editor was given a
            // limit while typing.
            m_document->setFieldValue(field, FieldDescriptor::truncateField(field, current));
        }
    }
    // The values just written become the new starting point, so a second save without further
    // edits writes no field. This covers unchanged fields as well, whose remembered value stays
    // the same.
    for (Document::Field field : fields)
        rememberLoadedValue(field);
    // Runs on each save of a document, even when no field differed.
    m_document->updateModifiedTime();
    m_modified = false;
    emit modifiedChanged(false);
    // Lowered last, so the receivers of modifiedChanged() still run with the focused editor
    // protected. An early return added to this method would have to lower it too.
    m_saving = false;
}
