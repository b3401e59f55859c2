#include "ui/details/DocumentEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMetaEnum>
#include <QRegExp>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

#include "data/DocumentType.h"
#include "data/FieldValues.h"
#include "data/FieldsModel.h"
#include "data/Folder.h"
#include "data/QueuedObserverHandOver.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "remote/MetadataLookupServiceImpl.h"
#include "shared/log/ApplicationLog.h"
#include "shared/system/Platform.h"
#include "shared/text/DateUtils.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/details/DetailsLineEdit.h"
#include "ui/details/ExpandingTextEdit.h"
#include "ui/details/FileListEdit.h"
#include "ui/details/LookupWidget.h"
#include "ui/details/PeopleTextEdit.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/details/StringListEdit.h"
#include "ui/details/TextEditCompleter.h"
#include "ui/details/UrlListEdit.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ComboBoxNoWheel.h"
#include "ui/widgets/CompleterDelegate.h"
#include "ui/widgets/CustomLabelCheckBox.h"
#include "ui/widgets/ImageButton.h"

DocumentEditor::DocumentEditor(QWidget *parent)
    : QWidget(parent)
    , m_lookupService(new MetadataLookupServiceImpl)
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    setThreadHandOver(m_handOver.data());
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        QFont smaller = font();
        smaller.setPointSizeF(smaller.pointSizeF() - 2);
        setFont(smaller);
    }
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(2);

    createTopFixedFields();

    m_normalFieldsLayout = new QVBoxLayout;
    m_normalFieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_normalFieldsLayout->setSpacing(2);
    mainLayout->addLayout(m_normalFieldsLayout);

    createBottomFixedFields();
    const QList<Document::Field> fixed = m_fieldEditors.keys();
    m_fixedFields = QSet<Document::Field>(fixed.begin(), fixed.end());

    createNormalFields(m_normalFieldsLayout);
    // Takes the room a taller host gives, so that the rows stay together at
    // the top instead of the expanding lookup rows spreading apart.
    mainLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Expanding));

    setupFileContextActions();

    connect(&m_userEditDetector, &UserEditDetector::textChangedManually, this,
            [this](Document::Field field, const QString &, const QString &) {
                emit fieldManuallyChanged(field);
            });
    connect(m_lookupService,
            QOverload<QList<Document::Pointer>>::of(&MetadataLookupService::lookupCompleted), this,
            &DocumentEditor::lookupCompleted);
    connect(m_lookupService, &MetadataLookupService::lookupFailed, this,
            &DocumentEditor::lookupFailed);
}

DocumentEditor::~DocumentEditor()
{
    if (m_document) {
        Document::Pointer document = m_document;
        m_document.reset();
        document->removeObserver(this);
    }
    delete m_lookupService;
}

QSize DocumentEditor::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return size;
}

QSize DocumentEditor::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), QWidget::sizeHint().height());
}

void DocumentEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

QFont DocumentEditor::editorFont(FontType type) const
{
    QFont result = font();
    switch (type) {
    case NormalFont:
        break;
    case TitleFont:
        result.setWeight(75);
        result.setPointSizeF(result.pointSizeF() * 1.4);
        break;
    case AuthorsFont:
        result.setPointSizeF(result.pointSizeF() * 1.3);
        break;
    case PublicationFont:
        result.setPointSizeF(result.pointSizeF() * 1.3);
        result.setItalic(true);
        break;
    case HeaderFont:
        result.setWeight(75);
        result.setPointSizeF(result.pointSizeF() * 1.2);
        break;
    default:
        return QFont();
    }
    return result;
}

QString DocumentEditor::fieldKey(Document::Field field)
{
    return QString::fromLatin1(
            QMetaEnum::fromType<DocumentEnums::Field>().valueToKey(static_cast<int>(field)));
}

// ---- building the form

void DocumentEditor::createTopFixedFields()
{
    auto *mainLayout = static_cast<QVBoxLayout *>(layout());

    auto *typeLabel = new QLabel(tr("Type:"), this);
    typeLabel->setObjectName(QStringLiteral("documentEditorTypeLabel"));
    typeLabel->setFont(editorFont(NormalFont));
    m_typeCombo = new ComboBoxNoWheel(this);
    m_typeCombo->setObjectName(QStringLiteral("documentEditorTypeCombo"));
    m_typeCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    m_fieldEditors.insert(Document::TypeField, m_typeCombo);
    m_fieldLabels.insert(Document::TypeField, typeLabel);
    m_userEditDetector.registerEditor(Document::TypeField, m_typeCombo);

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
    grid->setColumnStretch(1, 1);
    mainLayout->addLayout(grid);

    auto *authors = new PeopleTextEdit(this);
    authors->setObjectName(QStringLiteral("documentEditorAuthorsEdit"));
    authors->setGreyText(tr("Authors"));
    authors->setFont(editorFont(AuthorsFont));
    authors->setAutoCompleteFieldType(Document::AuthorsField);
    m_peopleEdits.insert(Document::AuthorsField, authors);
    addFieldToGrid(grid, Document::AuthorsField, tr("Authors:"), authors);
    m_userEditDetector.registerEditor(Document::AuthorsField, authors);

    m_catalogLinkBadge = new CatalogLinkBadge(this);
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

    const auto catalogIds = createHeaderLabel(tr("Catalog IDs"), Document::NullField);
    m_catalogIdsSpacer = catalogIds.first;
    m_catalogIdsLabel = catalogIds.second;

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    grid->setContentsMargins(4, 0, 0, 0);
    // The values take the width, not the captions.
    grid->setColumnStretch(1, 1);
    mainLayout->addLayout(grid);
    createGridField(grid, tr("ArXiv:"), Document::ArxivIdField, true);
    createGridField(grid, tr("DOI:"), Document::DoiField, true);
    createGridField(grid, tr("ISBN:"), Document::IsbnField, false);
    createGridField(grid, tr("ISSN:"), Document::IssnField, false);
    createGridField(grid, tr("PMID:"), Document::PmidField, true);
    m_catalogIdFields = {Document::ArxivIdField, Document::DoiField, Document::IsbnField,
                         Document::IssnField, Document::PmidField};

    m_filesEdit = new FileListEdit(this);
    m_filesEdit->setObjectName(QStringLiteral("documentEditorFilesEdit"));
    createVerticalField(tr("Files"), m_filesEdit, Document::FilesField);
    connect(m_filesEdit, &FileListEdit::fileOpenRequested, this,
            &DocumentEditor::openFileInternally);
    connect(m_filesEdit, &FileListEdit::contextMenuRequested, this,
            &DocumentEditor::showFileContextMenu);

    createHeaderLabel(tr("Other Settings"), Document::NullField);

    auto *dontIndex = new CustomLabelCheckBox(this);
    dontIndex->setText(tr("Unpublished work - exclude from Corvanta Web catalog"));
    dontIndex->setObjectName(QStringLiteral("documentEditorDontIndexCheckBox"));
    mainLayout->addWidget(dontIndex);
    m_fieldEditors.insert(Document::HideFromCorvantaWebIndexField, dontIndex);
    watchCheckBoxInput(dontIndex);
}

void DocumentEditor::createNormalFields(QBoxLayout *layout)
{
    for (int value = 0; value <= Document::LastField; ++value) {
        const auto field = static_cast<Document::Field>(value);
        if (m_fieldEditors.contains(field) || m_fixedFields.contains(field))
            continue;
        if (!((field >= Document::AdvisorField && field <= Document::YearField)
              || m_additionalFields.contains(field)))
            continue;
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
}

QWidget *DocumentEditor::createFieldEditor(const FieldDescriptor &descriptor)
{
    const Document::Field field = descriptor.field();
    QWidget *widget = nullptr;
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
        watchCheckBoxInput(widget);
        break;
    default:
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
    auto *spacer = new QSpacerItem(0, categorySpacing() - 2 * layout->spacing(), QSizePolicy::Fixed,
                                   QSizePolicy::Fixed);
    auto *label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("documentEditor%1HeaderLabel").arg(fieldKey(field)));
    label->setIndent(4);
    label->setFont(editorFont(HeaderFont));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(spacer);
    layout->addWidget(label);
    if (field != Document::NullField) {
        m_headerSpacers.insert(field, spacer);
        m_fieldLabels.insert(field, label);
    }
    return qMakePair(spacer, label);
}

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
        m_lookupWidgetFields.insert(lookup, field);
        m_lookupWidgets.insert(field, lookup);
        connect(lookup, &LookupWidget::clicked, this, &DocumentEditor::lookupIdentifier);
        connect(edit, &QLineEdit::textChanged, this, &DocumentEditor::lookupFieldTextChanged);
    }
    return edit;
}

void DocumentEditor::setupDocumentTypeComboBox(QComboBox *combo)
{
    for (int id : DocumentType::typeIds()) {
        const Option<DocumentType> type = DocumentType::fromId(id);
        if (!type.hasValue())
            continue;
        combo->addItem(QIcon(), type.value().caption(),
                       QVariant::fromValue(static_cast<Document::Type>(id)));
    }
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

// ---- visibility

void DocumentEditor::updateVisibleFieldsForDocumentContentAndType()
{
    const Document::Type type = documentType();
    QList<FieldDescriptor> visible = FieldDescriptor::allFieldsForType(type);
    for (Document::Field field : qAsConst(m_additionalFields)) {
        if (FieldDescriptor::fieldExistsInNewApi(field))
            visible.append(FieldDescriptor(field, type));
    }
    if (m_document) {
        const QList<Document::Field> held = m_document->fields().keys();
        for (Document::Field field : held)
            visible.append(FieldDescriptor(field, type));
    }
    QList<FieldDescriptor> unique;
    QSet<Document::Field> seen;
    for (const FieldDescriptor &descriptor : qAsConst(visible)) {
        if (seen.contains(descriptor.field()))
            continue;
        seen.insert(descriptor.field());
        unique.append(descriptor);
    }
    setVisibleFields(unique);
    updateGeometry();
    initializeEditors(unique);
    updateTabOrder();
    listenForChangeSignals();
}

void DocumentEditor::changeType(int index)
{
    if (m_readOnly) {
        if (m_document && m_document->isTypeSet())
            selectTypeInComboBox(m_document->type(), m_typeCombo);
        else
            m_typeCombo->setCurrentIndex(-1);
        return;
    }
    const QVariant data = m_typeCombo->itemData(index);
    if (data.canConvert<Document::Type>())
        selectTypeInComboBox(data.value<Document::Type>(), m_typeCombo);
    updateVisibleFieldsForDocumentContentAndType();
    if (m_updateDepth > 0)
        return;
    updateTabOrder();
    if (!m_modified) {
        m_modified = true;
        emit modifiedChanged(true);
    }
}

void DocumentEditor::setSingleDocumentFieldsEnabled(bool enabled)
{
    if (enabled == m_singleDocumentFieldsEnabled)
        return;
    m_singleDocumentFieldsEnabled = enabled;
    const QList<Document::Field> fields = singleDocumentFields();
    for (Document::Field field : fields) {
        if (m_fieldEditors.contains(field))
            setFieldVisible(field, enabled);
    }
    m_catalogLinkBadge->setVisible(enabled);
}

void DocumentEditor::setAdditionalFields(const QList<Document::Field> &fields)
{
    m_additionalFields.clear();
    for (Document::Field field : fields) {
        switch (FieldDescriptor(field, Document::Generic).editorType()) {
        case FieldDescriptor::LineEditor:
        case FieldDescriptor::ShortLineEditor:
        case FieldDescriptor::StringListEditor:
        case FieldDescriptor::PeopleEditor:
        case FieldDescriptor::TextEditor:
        case FieldDescriptor::NoteEditor:
        case FieldDescriptor::CheckBoxEditor:
            m_additionalFields.insert(field);
            break;
        default:
            break;
        }
    }
    createNormalFields(m_normalFieldsLayout);
    if (m_document) {
        // Reloading values into the widgets is not an edit.
        ++m_updateDepth;
        updateVisibleFieldsForDocumentContentAndType();
        --m_updateDepth;
    }
}

void DocumentEditor::setFieldVisible(Document::Field field, bool visible)
{
    if (QWidget *editor = m_fieldEditors.value(field))
        editor->setHidden(!visible);
    if (QLabel *label = m_fieldLabels.value(field))
        label->setHidden(!visible);
    if (QWidget *lookup = m_lookupWidgets.value(field))
        lookup->setHidden(!visible);
    if (QSpacerItem *spacer = m_headerSpacers.value(field))
        setSpacerVisible(spacer, m_fieldLabels.value(field), visible);
}

bool DocumentEditor::isFieldVisible(Document::Field field) const
{
    QWidget *editor = m_fieldEditors.value(field);
    return editor && !editor->isHidden();
}

void DocumentEditor::setSpacerVisible(QSpacerItem *spacer, QWidget *widget, bool visible)
{
    if (!spacer || !widget)
        return;
    auto *box = qobject_cast<QBoxLayout *>(findLayout(widget));
    if (!box)
        return;
    box->removeItem(spacer);
    if (visible)
        box->insertItem(box->indexOf(widget), spacer);
}

QBoxLayout *DocumentEditor::findLayout(QWidget *widget, QLayout *start)
{
    if (QLayout *cached = m_layoutCache.value(widget))
        return qobject_cast<QBoxLayout *>(cached);
    if (!start)
        start = layout();
    if (!start)
        return nullptr;
    for (int i = 0; i < start->count(); ++i) {
        QLayoutItem *item = start->itemAt(i);
        if (item->widget() == widget) {
            m_layoutCache.insert(widget, start);
            return qobject_cast<QBoxLayout *>(start);
        }
        if (QLayout *sub = item->layout()) {
            if (QBoxLayout *found = findLayout(widget, sub))
                return found;
        }
    }
    return nullptr;
}

void DocumentEditor::setVisibleFields(const QList<FieldDescriptor> &descriptors)
{
    QSet<Document::Field> shown;
    for (const FieldDescriptor &descriptor : descriptors)
        shown.insert(descriptor.field());
    bool anyCatalogId = false;
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        const Document::Field field = it.key();
        if (FieldDescriptor(field, Document::Generic).editorType() == FieldDescriptor::NoEditor)
            continue;
        const bool visible = shown.contains(field);
        if (visible && m_catalogIdFields.contains(field))
            anyCatalogId = true;
        setFieldVisible(field, visible);
    }
    setSpacerVisible(m_catalogIdsSpacer, m_catalogIdsLabel, anyCatalogId);
    m_catalogIdsLabel->setVisible(anyCatalogId);
    layout()->update();
    updateGeometry();
}

// ---- read-only state

void DocumentEditor::setFieldsReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    for (QWidget *widget : qAsConst(m_fieldEditors))
        setFieldEditorReadOnly(widget, readOnly);
}

void DocumentEditor::setFieldEditorReadOnly(QWidget *widget, bool readOnly)
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
        lineEdit->setReadOnly(readOnly);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setEnabled(!readOnly);
    else if (qobject_cast<CustomLabelCheckBox *>(widget))
        return; // Keeps its tick; the event filter refuses the user's input.
    else if (auto *urls = qobject_cast<UrlListEdit *>(widget))
        urls->setReadOnly(readOnly);
    else if (auto *files = qobject_cast<FileListEdit *>(widget))
        files->setReadOnly(readOnly);
    else if (auto *textEdit = qobject_cast<QTextEdit *>(widget))
        textEdit->setReadOnly(readOnly);
}

void DocumentEditor::watchCheckBoxInput(QWidget *checkBox)
{
    // A box made uncheckable loses its tick, so a read-only document's
    // value would read and show as unset: the box stays checkable and its
    // mouse and key input is refused while read-only instead.
    checkBox->installEventFilter(this);
    for (QWidget *child : checkBox->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (m_readOnly) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QLabel *>(watched))
                return true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Select)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentEditor::updateHideFromCorvantaWebEnabledState()
{
    QWidget *box = m_fieldEditors.value(Document::HideFromCorvantaWebIndexField);
    if (!box)
        return;
    bool enabled = true;
    if (m_document) {
        enabled = m_document->fieldValue<int>(Document::PrivacyField)
                != DocumentEnums::PublishedDocument;
        const QList<Folder *> folders = m_document->folders();
        for (Folder *folder : folders) {
            if (folder && folder->accessType() == SyncedFilter::PublicAccess)
                enabled = false;
        }
    }
    box->setEnabled(enabled);
}

// ---- tab order and geometry

QList<QWidget *> DocumentEditor::findWidgets(QLayout *layout) const
{
    QList<QWidget *> widgets;
    if (!layout)
        return widgets;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            widgets.append(widget);
            if (widget->layout())
                widgets += findWidgets(widget->layout());
        } else if (QLayout *sub = item->layout()) {
            widgets += findWidgets(sub);
        }
    }
    return widgets;
}

void DocumentEditor::updateTabOrder()
{
    QWidget *previous = nullptr;
    const QList<QWidget *> widgets = findWidgets(layout());
    for (QWidget *widget : widgets) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void DocumentEditor::updateLayoutIfContainedInScrollArea()
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (qobject_cast<QScrollArea *>(widget)) {
            QEvent request(QEvent::LayoutRequest);
            QApplication::sendEvent(widget, &request);
        }
    }
}

QList<DocumentEditorDeduplication::DocumentFieldPosition> DocumentEditor::documentFieldsPositions()
{
    QList<DocumentEditorDeduplication::DocumentFieldPosition> positions;
    for (auto it = m_fieldLabels.constBegin(); it != m_fieldLabels.constEnd(); ++it) {
        QLabel *label = it.value();
        if (it.key() == Document::FilesField || label->isHidden() || label->y() == 0)
            continue;
        DocumentEditorDeduplication::DocumentFieldPosition position;
        position.field = it.key();
        position.y = label->y();
        positions.append(position);
    }
    DocumentEditorDeduplication::DocumentFieldPosition title;
    title.field = Document::TitleField;
    title.y = m_titleEdit->y();
    positions.append(title);
    return positions;
}

QList<DocumentEditorDeduplication::DocumentFilePosition> DocumentEditor::documentFilesPositions()
{
    return m_filesEdit->documentFilePosition();
}

// ---- loading, reading back and saving values

void DocumentEditor::setDocument(Document::Pointer document)
{
    ++m_updateDepth;
    if (m_document) {
        Document::Pointer previous = m_document;
        m_document.reset();
        previous->removeObserver(this);
    }
    m_document = document;
    if (!m_catalogLinkBadge->isHidden())
        static_cast<CatalogLinkBadge *>(m_catalogLinkBadge)->setUserDocument(document);
    if (m_document) {
        m_document->addObserver(this);
        updateVisibleFields();
        updateTabOrder();
        m_modified = false;
        emit modifiedChanged(false);
        updateHideFromCorvantaWebEnabledState();
        updateLayoutIfContainedInScrollArea();
        --m_updateDepth;
        emit documentSet(m_document);
        return;
    }
    selectTypeInComboBox(Document::Generic, m_typeCombo);
    updateVisibleFieldsForDocumentContentAndType();
    m_loadedValues.clear();
    --m_updateDepth;
}

void DocumentEditor::reset()
{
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
        selectTypeInComboBox(Document::Generic, m_typeCombo);
        updateVisibleFieldsForDocumentContentAndType();
        m_typeCombo->setCurrentIndex(-1);
    }
    m_contextFile = DocumentFile();
    // Every editor holds the document's value, shown or not; the visibility
    // pass loaded the fields of the type and those holding a value.
    QList<FieldDescriptor> rest;
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        if (it.value()->isHidden() || it.key() == Document::FilesField
            || it.key() == Document::UrlsField)
            rest.append(FieldDescriptor(it.key(), documentType()));
    }
    initializeEditors(rest);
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
        const QVariant value = m_document ? m_document->fieldValue<QVariant>(field) : QVariant();
        setEditorFieldValue(field, value, UnknownReason);
        QLabel *label = m_fieldLabels.value(field);
        if (label && field != Document::TypeField) {
            const QString caption = descriptor.fieldCaption() + QLatin1Char(':');
            if (label->text() != caption)
                label->setText(caption);
        }
    }
}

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

void DocumentEditor::setEditorFieldValue(Document::Field field, const QVariant &value,
                                         SetReason reason)
{
    QString text = variantToString(value);
    if (field == Document::DayField || field == Document::MonthField
        || field == Document::YearField) {
        const int number = value.toInt();
        if (number == 0)
            text.clear();
        else if (field == Document::MonthField)
            text = QLocale().monthName(number, QLocale::LongFormat);
    }
    if (field == Document::UrlsField) {
        auto *urls = qobject_cast<UrlListEdit *>(m_fieldEditors.value(field));
        if (urls && !urls->hasFocus() && !urls->isAncestorOf(QApplication::focusWidget()))
            urls->setUrlList(value.value<QList<QUrl>>());
        return;
    }
    if (field == Document::PmidField && value.toULongLong() == 0)
        text.clear();
    if (field == Document::FilesField) {
        m_filesEdit->setFileList(value.value<QList<DocumentFile>>(), m_document);
        return;
    }
    if (field == Document::DateAccessedField)
        text = DateUtils::freeTextToYYYYMMDDString(value.toString());
    QWidget *editor = m_fieldEditors.value(field);
    if (field == Document::TypeField || !editor)
        return;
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
            updateLookupButtonEnabledState(field, text);
        }
        previous = lineEdit->text();
        changed = previous != text;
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
        if (auto *people = qobject_cast<PeopleEdit *>(editor))
            people->setLineType(m_peopleLineTypes);
        // Plain: a value is never read as markup.
        if (changed)
            textEdit->setPlainText(text);
        break;
    }
    case FieldDescriptor::NoteEditor:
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
    if (reason != UnknownReason && changed)
        registerAutomaticChange(field, reason, previous, text);
}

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
        if (text.isEmpty())
            result = 0;
        else if (field == Document::MonthField)
            result = Document::monthFromVariant(text);
    }
    if (field == Document::FilesField)
        result = QVariant::fromValue(m_filesEdit->fileList());
    if (result.userType() == QMetaType::QString)
        result = result.toString().simplified();
    return result;
}

QVariant DocumentEditor::savedFormValue(Document::Field field) const
{
    if (field == Document::TypeField) {
        if (m_typeCombo->currentIndex() < 0)
            return QVariant();
        return static_cast<int>(documentType());
    }
    if (field == Document::UrlsField) {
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
    return Corvanta::valueEquals(a, b);
}

void DocumentEditor::rememberLoadedValue(Document::Field field)
{
    if (m_fieldEditors.contains(field))
        m_loadedValues.insert(field, savedFormValue(field));
}

void DocumentEditor::save()
{
    if (!m_document) {
        m_modified = false;
        emit modifiedChanged(false);
        return;
    }
    m_saving = true;
    // Only what changed since the document was shown is written: a value
    // the editors cannot show exactly (paragraphs of an abstract, a date the
    // parser does not read) stays as stored unless its own field is edited.
    const QList<Document::Field> fields = m_fieldEditors.keys();
    for (Document::Field field : fields) {
        const QVariant current = savedFormValue(field);
        if (m_loadedValues.contains(field) && sameFormValue(current, m_loadedValues.value(field)))
            continue;
        if (field == Document::TypeField) {
            if (current.isValid())
                m_document->setType(documentType());
        } else if (field == Document::FilesField) {
            m_document->setFiles(m_filesEdit->fileList());
        } else if (field == Document::UrlsField) {
            m_document->setUrls(current.value<QList<QUrl>>());
        } else {
            m_document->setFieldValue(field, FieldDescriptor::truncateField(field, current));
        }
    }
    for (Document::Field field : fields)
        rememberLoadedValue(field);
    m_document->updateModifiedTime();
    m_modified = false;
    emit modifiedChanged(false);
    m_saving = false;
}

// ---- modified state

void DocumentEditor::listenForChangeSignals()
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
            connect(lineEdit, &QLineEdit::textChanged, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        } else if (auto *expanding = qobject_cast<ExpandingTextEdit *>(widget)) {
            connect(expanding, &ExpandingTextEdit::plainTextChanged, this,
                    &DocumentEditor::setModified, Qt::UniqueConnection);
        } else if (auto *textEdit = qobject_cast<QTextEdit *>(widget)) {
            connect(textEdit, &QTextEdit::textChanged, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        } else if (auto *note = qobject_cast<RichNoteEdit *>(widget)) {
            connect(note, &RichNoteEdit::textChanged, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        } else if (auto *checkBox = qobject_cast<QCheckBox *>(widget)) {
            connect(checkBox, &QCheckBox::toggled, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        } else if (auto *files = qobject_cast<FileListEdit *>(widget)) {
            connect(files, &FileListEdit::modified, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        } else if (auto *urls = qobject_cast<UrlListEdit *>(widget)) {
            connect(urls, &UrlListEdit::modified, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        }
    }
}

void DocumentEditor::setModified()
{
    if (m_updateDepth > 0)
        return;
    updateTabOrder();
    if (!m_modified) {
        m_modified = true;
        emit modifiedChanged(true);
    }
}

void DocumentEditor::setNotModified()
{
    m_modified = false;
    emit modifiedChanged(false);
}

// ---- the shown document's changes

void DocumentEditor::onDocumentModified(const Document::Pointer &document,
                                        DocumentEnums::Field field, const QVariant &value)
{
    if (document != m_document)
        return;
    ++m_updateDepth;
    if (field == Document::DeletionPendingField) {
        m_docReadOnly = document->isReadOnly();
        setFieldsReadOnly(m_docReadOnly);
    }
    if (field == Document::PrivacyField)
        updateHideFromCorvantaWebEnabledState();
    if (m_fieldEditors.contains(field)) {
        setEditorFieldValue(field, value, UnknownReason);
        if (!m_saving)
            rememberLoadedValue(field);
    }
    --m_updateDepth;
}

void DocumentEditor::documentAddedToFolder(const Document::Pointer &document, Folder *folder)
{
    Q_UNUSED(document)
    Q_UNUSED(folder)
    updateHideFromCorvantaWebEnabledState();
}

void DocumentEditor::documentRemovedFromFolder(const Document::Pointer &document, Folder *folder)
{
    Q_UNUSED(document)
    Q_UNUSED(folder)
    updateHideFromCorvantaWebEnabledState();
}

void DocumentEditor::onDocumentRemoved(const Document::Pointer &document)
{
    documentDestroyed(document);
}

void DocumentEditor::documentDestroyed(const Document::Pointer &document)
{
    if (document == m_document)
        m_document.reset();
}

// ---- usage events and auto-completion

void DocumentEditor::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog;
    static_cast<CatalogLinkBadge *>(m_catalogLinkBadge)->setEventLog(eventLog);
    disconnect(&m_userEditDetector, &UserEditDetector::textChangedManually, this,
               &DocumentEditor::registerManualChange);
    connect(&m_userEditDetector, &UserEditDetector::textChangedManually, this,
            &DocumentEditor::registerManualChange);
}

void DocumentEditor::registerManualChange(Document::Field field, const QString &original,
                                          const QString &modified)
{
    if (!m_document || !m_eventLog)
        return;
    EventUtils::registerDocumentFieldChange(m_eventLog, m_document, QStringLiteral("ManualReason"),
                                            field, original, modified);
}

void DocumentEditor::registerAutomaticChange(Document::Field field, SetReason reason,
                                             const QString &original, const QString &modified)
{
    if (!m_document || !m_eventLog)
        return;
    EventUtils::registerDocumentFieldChange(
            m_eventLog, m_document,
            QString::fromLatin1(QMetaEnum::fromType<SetReason>().valueToKey(reason)), field,
            original, modified);
}

void DocumentEditor::setAutoCompleteFieldsModels(const QMap<Document::Field, FieldsModel *> &models)
{
    m_completers.clear();
    for (auto it = models.constBegin(); it != models.constEnd(); ++it) {
        QWidget *editor = m_fieldEditors.value(it.key());
        auto *completer = new QCompleter(it.value(), this);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        new CompleterDelegate(completer, this);
        m_completers.insert(it.key(), completer);
        if (auto *list = qobject_cast<StringListEdit *>(editor))
            list->setCompleter(completer);
        else if (auto *expanding = qobject_cast<ExpandingTextEdit *>(editor))
            expanding->setCompleter(new TextEditCompleter(expanding, completer, this));
        else if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
            lineEdit->setCompleter(completer);
        else
            qWarning() << "Unable to install auto-complete model on field" << fieldKey(it.key());
    }
}

void DocumentEditor::setPeopleEditAutoCompleteFieldsModel(FieldsModel *model)
{
    for (PeopleTextEdit *edit : qAsConst(m_peopleEdits))
        edit->setAutoCompleteModel(model);
}

void DocumentEditor::setTagsCompleter(QCompleter *completer)
{
    if (auto *tags = qobject_cast<StringListEdit *>(m_fieldEditors.value(Document::TagsField)))
        tags->setCompleter(completer);
}

void DocumentEditor::setFileList(const QList<DocumentFile> &files)
{
    m_filesEdit->setFileList(files, m_document);
}

void DocumentEditor::setOrganizer(Organizer *organizer)
{
    m_organizer = organizer;
    m_filesEdit->setOrganizer(organizer);
}

// ---- attached files

void DocumentEditor::setupFileContextActions()
{
    m_openFileAction = new QAction(tr("Open File"), this);
    m_openFileAction->setObjectName(QStringLiteral("internalOpenFileAction"));
    connect(m_openFileAction, &QAction::triggered, this,
            &DocumentEditor::openContextFilesInternally);
    m_openFileExternallyAction = new SharedAction(tr("Open File Externally"), this);
    m_openFileExternallyAction->setObjectName(QStringLiteral("externalOpenFileAction"));
    connect(m_openFileExternallyAction, &QAction::triggered, this,
            &DocumentEditor::openContextFilesExternally);
    m_openFolderAction = new QAction(tr("Open Containing Folder"), this);
    m_openFolderAction->setObjectName(QStringLiteral("openFolderAction"));
    connect(m_openFolderAction, &QAction::triggered, this, &DocumentEditor::openContextFolders);
    m_removeFileAction = new QAction(tr("Remove File"), this);
    m_removeFileAction->setObjectName(QStringLiteral("removeFileAction"));
    connect(m_removeFileAction, &QAction::triggered, this, &DocumentEditor::removeContextFiles);
}

void DocumentEditor::showFileContextMenu(const DocumentFile &file, const QPoint &position)
{
    if (!m_fileContextMenu) {
        m_fileContextMenu = new QMenu(this);
        m_fileContextMenu->setObjectName(QStringLiteral("filesListContextMenu"));
        m_fileContextMenu->addAction(m_openFileAction);
        m_fileContextMenu->addAction(
                m_openFileExternallyAction->actionForWidget(m_fileContextMenu));
        m_fileContextMenu->addAction(m_openFolderAction);
        m_fileContextMenu->addSeparator();
        m_fileContextMenu->addAction(m_removeFileAction);
    }
    const bool local = !file.localFile().toString().isEmpty();
    m_openFileAction->setEnabled(local);
    m_openFileExternallyAction->setEnabled(local);
    m_openFolderAction->setEnabled(local);
    m_contextFile = file;
    m_removeFileAction->setEnabled(!m_filesEdit->isReadOnly());
    m_fileContextMenu->popup(m_filesEdit->mapToGlobal(position));
}

void DocumentEditor::openFileInternally(const DocumentFile &file)
{
    if (m_modified)
        save();
    emit fileOpenRequested(m_document, file, DocumentFileFetcher::InternalViewer);
}

void DocumentEditor::openContextFilesInternally()
{
    openFileInternally(m_contextFile);
}

void DocumentEditor::openContextFilesExternally()
{
    emit fileOpenRequested(m_document, m_contextFile, DocumentFileFetcher::ExternalViewer);
}

void DocumentEditor::openContextFolders()
{
    emit openFolderRequested(m_document, m_contextFile);
}

void DocumentEditor::removeContextFiles()
{
    m_filesEdit->removeFile(m_contextFile);
}

DocumentFile DocumentEditor::selectedDocumentFile()
{
    return m_contextFile;
}

// ---- identifier lookup and merge

void DocumentEditor::lookupFieldTextChanged(const QString &newText)
{
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        if (it.value() == sender()) {
            updateLookupButtonEnabledState(it.key(), newText);
            return;
        }
    }
}

void DocumentEditor::updateLookupButtonEnabledState(Document::Field field, const QString &text)
{
    if (QWidget *lookup = m_lookupWidgets.value(field))
        lookup->setEnabled(!text.simplified().isEmpty());
}

QString DocumentEditor::prepareTextLookup(const QString &prefix, const QString &text)
{
    QString cleaned = text.trimmed();
    QRegExp expression(QStringLiteral("^") + prefix + QStringLiteral(":"), Qt::CaseInsensitive);
    const int index = expression.indexIn(cleaned);
    if (index >= 0)
        cleaned.remove(index, expression.matchedLength());
    return cleaned;
}

void DocumentEditor::lookupIdentifier()
{
    if (m_lookupInProgress)
        return;
    auto *lookup = qobject_cast<LookupWidget *>(sender());
    if (!lookup || !m_lookupWidgetFields.contains(lookup))
        return;
    m_lookupInProgress = true;
    m_lookupWidget = lookup;
    const Document::Field field = m_lookupWidgetFields.value(lookup);
    auto *edit = qobject_cast<QLineEdit *>(m_fieldEditors.value(field));
    QString prefix;
    MetadataLookupService::Field serviceField;
    switch (field) {
    case Document::ArxivIdField:
        prefix = QStringLiteral("arxiv");
        serviceField = MetadataLookupService::ArxivId;
        break;
    case Document::DoiField:
        prefix = QStringLiteral("doi");
        serviceField = MetadataLookupService::Doi;
        break;
    case Document::PmidField:
        prefix = QStringLiteral("pmid");
        serviceField = MetadataLookupService::Pmid;
        break;
    default:
        m_lookupInProgress = false;
        return;
    }
    if (!edit) {
        m_lookupInProgress = false;
        return;
    }
    edit->setText(prepareTextLookup(prefix, edit->text()));
    m_lookupWidget->setState(LookupWidget::Retrieving);
    m_lookupService->lookupIdentifier(serviceField, edit->text());
}

void DocumentEditor::search()
{
    m_lookupWidget = nullptr;
    m_lookupService->searchCatalog(MetadataLookupService::queryFromDocument(m_document));
}

void DocumentEditor::endLookup(bool succeeded)
{
    m_lookupInProgress = false;
    if (m_lookupWidget) {
        m_lookupWidget->setState(succeeded ? LookupWidget::Succeeded : LookupWidget::Failed);
    } else if (succeeded) {
        emit searchSucceeded();
    } else {
        emit searchFailed();
    }
}

void DocumentEditor::lookupCompleted(const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty()) {
        endLookup(false);
        return;
    }
    const Document::Pointer first = documents.first();
    if (!first) {
        LOG << "ASSERT: (lookupResult)";
        endLookup(false);
        return;
    }
    if (m_document)
        mergeDocument(first, LookupReason);
    endLookup(true);
}

void DocumentEditor::lookupFailed(const ApiError &error)
{
    Q_UNUSED(error)
    endLookup(false);
}

void DocumentEditor::mergeDocument(const Document::Pointer &from, SetReason reason)
{
    if (!from) {
        LOG << "ASSERT: (mergeFrom)";
        return;
    }
    selectTypeInComboBox(from->type(), m_typeCombo);
    updateVisibleFieldsForDocumentContentAndType();
    for (int value = Document::UserField; value <= Document::YearField; ++value) {
        const auto field = static_cast<Document::Field>(value);
        // The user's own fields: a catalog record has no say over the
        // tags, the attached files or the note.
        if (field == Document::TagsField || field == Document::FilesField
            || field == Document::NoteField)
            continue;
        QVariant fieldValue = from->fieldValue<QVariant>(field);
        if (!fieldValue.isValid())
            continue;
        const QString text = variantToString(fieldValue);
        if (text.isEmpty() || text == QLatin1String("0"))
            continue;
        if (FieldDescriptor::fieldDataType(field) == FieldDescriptor::PeopleType)
            fieldValue = mergeNameField(editorFieldValue(field), fieldValue);
        else if (field == Document::UrlsField)
            fieldValue = mergeUrlsField(m_document->urls(), fieldValue);
        else if (field == Document::KeywordsField)
            fieldValue = StringListEdit::replaceCommasWithSemicolons(text);
        emit automaticFieldChange(field, fieldValue);
        setEditorFieldValue(field, fieldValue, reason);
    }
}

QVariant DocumentEditor::mergeNameField(const QVariant &current, const QVariant &lookedUp) const
{
    QHash<QString, QStringList> byFamily;
    const QList<QStringList> currentNames = current.value<QList<QStringList>>();
    for (const QStringList &name : currentNames) {
        if (!name.isEmpty())
            byFamily.insert(name.last(), name);
    }
    QList<QStringList> merged = lookedUp.value<QList<QStringList>>();
    const QRegExp nonWord(QStringLiteral("\\W"));
    for (QStringList &name : merged) {
        if (name.isEmpty())
            continue;
        const QStringList existing = byFamily.value(name.last());
        if (existing.isEmpty() || existing.size() != name.size())
            continue;
        for (int i = 0; i < name.size(); ++i) {
            QString existingPart = existing.at(i);
            QString lookedUpPart = name.at(i);
            existingPart.remove(nonWord);
            lookedUpPart.remove(nonWord);
            if (existingPart.startsWith(lookedUpPart, Qt::CaseInsensitive))
                name[i] = existing.at(i);
        }
    }
    return QVariant::fromValue(merged);
}

QVariant DocumentEditor::mergeUrlsField(const QList<QUrl> &current, const QVariant &lookedUp) const
{
    QList<QUrl> merged;
    const QList<QUrl> all = current + lookedUp.value<QList<QUrl>>();
    for (const QUrl &url : all) {
        if (!merged.contains(url))
            merged.append(url);
    }
    return QVariant::fromValue(merged);
}

#include "moc_DocumentEditor.cpp"
