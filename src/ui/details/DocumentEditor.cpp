/*
 * Builds the metadata form of a document, shows and hides its fields, and watches both the form
 * and the document for changes. Editors, labels, lookup widgets and spacers are held in maps keyed
 * by field, so a method can work on a field and skip the parts it lacks. The document type, the
 * additional fields and the fields the document holds decide what is visible. Edits in the widgets
 * end in setModified, while changes of the document come in through the observer methods;
 * m_updateDepth, raised while values are loaded, keeps the second from being taken for the first.
 * Requests to open a file or its folder leave as signals.
 */
#include "ui/details/DocumentEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

#include "data/FieldsModel.h"
#include "data/Folder.h"
#include "data/QueuedObserverHandOver.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "remote/MetadataLookupServiceImpl.h"
#include "shared/log/ApplicationLog.h"
#include "shared/system/Platform.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/details/ExpandingTextEdit.h"
#include "ui/details/FileListEdit.h"
#include "ui/details/PeopleTextEdit.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/details/StringListEdit.h"
#include "ui/details/TextEditCompleter.h"
#include "ui/details/UrlListEdit.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/CompleterDelegate.h"
#include "ui/widgets/CustomLabelCheckBox.h"

DocumentEditor::DocumentEditor(QWidget *parent)
    : QWidget(parent)
    , m_lookupService(new MetadataLookupServiceImpl)
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    setThreadHandOver(m_handOver.data());
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        // Done before any field is created, as editorFont derives its sizes from font().
        QFont smaller = font();
        smaller.setPointSizeF(smaller.pointSizeF() - 2);
        setFont(smaller);
    }
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(2);

    createTopFixedFields();

    // Holds the place of the normal rows between the top and bottom fixed fields, although those
    // rows are created last.
    m_normalFieldsLayout = new QVBoxLayout;
    m_normalFieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_normalFieldsLayout->setSpacing(2);
    mainLayout->addLayout(m_normalFieldsLayout);

    createBottomFixedFields();
    // At this point m_fieldEditors holds just the fixed fields. Taken after createNormalFields,
    // the set would count the normal ones as fixed too.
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
    // m_document is cleared first, so a notice that arrives during the removal no longer matches
    // it. The local copy keeps the document alive until removeObserver has returned.
    if (m_document) {
        Document::Pointer document = m_document;
        m_document.reset();
        document->removeObserver(this);
    }
    delete m_lookupService;
}

// Adds the width of a vertical scroll bar, so that one appearing in the host does not take its
// room from the fields.
QSize DocumentEditor::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return size;
}

// The full preferred height is also the minimum, so a scroll area scrolls the form instead of
// squashing its rows. Only the width may shrink.
QSize DocumentEditor::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), QWidget::sizeHint().height());
}

void DocumentEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

// Sizes are multiples of the widget's own font: with a base of 10 points the title gets 14,
// authors and publication 13 and headers 12. A type outside these cases yields a default QFont.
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

// Gives the enum's own name for the field, or a null string for a value the enum does not have.
QString DocumentEditor::fieldKey(Document::Field field)
{
    return QString::fromLatin1(
            QMetaEnum::fromType<DocumentEnums::Field>().valueToKey(static_cast<int>(field)));
}

// ---- visibility

void DocumentEditor::updateVisibleFieldsForDocumentContentAndType()
{
    // Three sources are joined in this order: the fields of the type, the additional fields and
    // the fields present in the document. The last keeps a value in sight when the type does not
    // list its field, for instance after a change of type.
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
    // The first descriptor of a field wins, so the order of the type's list is kept. With title
    // and year from the type, and year and volume from the document, the result is title, year,
    // volume.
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
    // Picks up editors created since the last call; those already joined are not joined twice.
    listenForChangeSignals();
}

// Serves a choice by the user as well as a type set while loading. The latter updates the visible
// fields but stops at m_updateDepth, so the document does not count as modified.
void DocumentEditor::changeType(int index)
{
    // Puts the combo box back to the document's type, or to no selection when there is none.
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
    // A repeated call with the same state changes nothing, so it does not bring back fields that
    // were hidden in the meantime.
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

// Replaces the former set. Fields whose editor is of a kind not listed here are left out silently,
// and duplicates collapse.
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
    // Runs after the set is filled and before the visibility update, which can only show fields
    // that have an editor.
    createNormalFields(m_normalFieldsLayout);
    if (m_document) {
        // Reloading values into the widgets is not an edit.
        ++m_updateDepth;
        updateVisibleFieldsForDocumentContentAndType();
        --m_updateDepth;
    }
}

// A field may lack some of these four parts; value() then gives null and that part is skipped.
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

// Asks isHidden and not isVisible, because the latter is also false while the whole editor is off
// screen, although the field itself is meant to show.
bool DocumentEditor::isFieldVisible(Document::Field field) const
{
    QWidget *editor = m_fieldEditors.value(field);
    return editor && !editor->isHidden();
}

// A spacer has no hidden state, so it is taken out of the layout and put back right before the
// widget. With the widget at index 4, the spacer goes in at 4 and the widget moves to 5.
void DocumentEditor::setSpacerVisible(QSpacerItem *spacer, QWidget *widget, bool visible)
{
    if (!spacer || !widget)
        return;
    auto *box = qobject_cast<QBoxLayout *>(findLayout(widget));
    if (!box)
        return;
    // Removing first also covers a spacer already in place, which would otherwise be in the layout
    // twice. removeItem does not delete it, so the pointer can be used again at the next call.
    box->removeItem(spacer);
    if (visible)
        box->insertItem(box->indexOf(widget), spacer);
}

// Searches depth first from start, or from the editor's own layout when start is null. Nested
// layouts are entered, but not the layouts of child widgets. A widget whose layout is no
// QBoxLayout gives null, just like one that is not found.
QBoxLayout *DocumentEditor::findLayout(QWidget *widget, QLayout *start)
{
    // The cache relies on a widget staying in the layout where it was first found.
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

// Walks over the editors and not over the descriptors, so that fields missing from the list get
// hidden. A descriptor whose field has no editor has no effect.
void DocumentEditor::setVisibleFields(const QList<FieldDescriptor> &descriptors)
{
    QSet<Document::Field> shown;
    for (const FieldDescriptor &descriptor : descriptors)
        shown.insert(descriptor.field());
    bool anyCatalogId = false;
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        const Document::Field field = it.key();
        // Fields of this kind keep whatever visibility they have.
        if (FieldDescriptor(field, Document::Generic).editorType() == FieldDescriptor::NoEditor)
            continue;
        const bool visible = shown.contains(field);
        if (visible && m_catalogIdFields.contains(field))
            anyCatalogId = true;
        setFieldVisible(field, visible);
    }
    // The shared label of the identifier fields and the gap above it show as soon as one of those
    // fields does.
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
    // Set before the loop, because the check boxes are left alone there and rely on the event
    // filter, which reads this member.
    m_readOnly = readOnly;
    for (QWidget *widget : qAsConst(m_fieldEditors))
        setFieldEditorReadOnly(widget, readOnly);
}

// QComboBox has no read-only mode, so it is disabled instead, which also greys it.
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
    // Qt delivers mouse and key events to the child under the pointer or with the focus, so a
    // filter on the outer widget alone would miss them.
    for (QWidget *child : checkBox->findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Returning true ends the event here. Releases are refused along with presses, and of the keys
// only those that operate a button, so Tab still moves the focus out of a read-only box.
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
    // The box can be used only while the document is neither published nor in a folder with public
    // access. One public folder among several is enough to disable it, and without a document it
    // stays enabled.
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
    // Collects depth first in layout order, with each widget ahead of those in its own layout.
    // updateTabOrder uses this order as it is.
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

// Links neighbours in pairs: for A, B and C it sets A before B and then B before C. Hidden widgets
// stay in the chain, and Qt passes over them when the focus moves.
void DocumentEditor::updateTabOrder()
{
    QWidget *previous = nullptr;
    const QList<QWidget *> widgets = findWidgets(layout());
    for (QWidget *widget : widgets) {
        // Tests one bit of the policy, so StrongFocus, which contains TabFocus, passes, while
        // widgets focused by click only are left out.
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void DocumentEditor::updateLayoutIfContainedInScrollArea()
{
    // Goes on up after a match, so nested scroll areas are each reached, the innermost first.
    // sendEvent delivers before it returns, which lets the event live on the stack and has it
    // handled now rather than at a later turn of the event loop.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (qobject_cast<QScrollArea *>(widget)) {
            QEvent request(QEvent::LayoutRequest);
            QApplication::sendEvent(widget, &request);
        }
    }
}

QList<DocumentEditorDeduplication::DocumentFieldPosition> DocumentEditor::documentFieldsPositions()
{
    // Each y is relative to the label's parent, and the list follows the order of the map, not the
    // order on screen. Hidden labels and labels at y 0 are left out.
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
    // The title is located by its editor instead of a label and is added without a check of its
    // visibility.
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

// ---- modified state

void DocumentEditor::listenForChangeSignals()
{
    // findChildren descends the whole tree, so editors nested inside compound widgets are joined
    // too. Qt::UniqueConnection allows the repeated calls but works only with member functions, so
    // setModified cannot be replaced by a lambda here.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
            connect(lineEdit, &QLineEdit::textChanged, this, &DocumentEditor::setModified,
                    Qt::UniqueConnection);
        } else if (auto *expanding = qobject_cast<ExpandingTextEdit *>(widget)) {
            // Tested ahead of QTextEdit, so that such an editor is joined through plainTextChanged
            // alone, whichever class it derives from.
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
    // Signals such as textChanged also fire for text set by code, and this check keeps a load from
    // counting as an edit.
    if (m_updateDepth > 0)
        return;
    updateTabOrder();
    // The signal goes out only on the step from unmodified to modified, however many edits follow.
    if (!m_modified) {
        m_modified = true;
        emit modifiedChanged(true);
    }
}

// Emits the signal even if nothing was modified before, unlike setModified.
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
    // A counter and not a flag, because loads can nest: an inner one goes from 1 to 2 and back to
    // 1, and the guard holds until the outer one ends. A return between the two steps would leave
    // the editor deaf to edits.
    ++m_updateDepth;
    // The read-only state is asked of the document again, as it may have changed with the pending
    // deletion.
    if (field == Document::DeletionPendingField) {
        m_docReadOnly = document->isReadOnly();
        setFieldsReadOnly(m_docReadOnly);
    }
    if (field == Document::PrivacyField)
        updateHideFromCorvantaWebEnabledState();
    if (m_fieldEditors.contains(field)) {
        // A change that arrives during a save is shown as well, but does not renew the remembered
        // value.
        setEditorFieldValue(field, value, UnknownReason);
        if (!m_saving)
            rememberLoadedValue(field);
    }
    --m_updateDepth;
}

void DocumentEditor::documentAddedToFolder(const Document::Pointer &document, Folder *folder)
{
    // The document need not be compared with the shown one, since the state is worked out anew
    // from the folders of m_document.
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
    // Notices about other documents are ignored. Only the reference is dropped here; the widgets
    // keep their content.
    if (document == m_document)
        m_document.reset();
}

// ---- usage events and auto-completion

void DocumentEditor::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog;
    static_cast<CatalogLinkBadge *>(m_catalogLinkBadge)->setEventLog(eventLog);
    // Without this, a second call would join the slot again and a single edit would be recorded
    // twice.
    disconnect(&m_userEditDetector, &UserEditDetector::textChangedManually, this,
               &DocumentEditor::registerManualChange);
    connect(&m_userEditDetector, &UserEditDetector::textChangedManually, this,
            &DocumentEditor::registerManualChange);
}

void DocumentEditor::registerManualChange(Document::Field field, const QString &original,
                                          const QString &modified)
{
    // Both are checked for each edit, as the form can be in use with no document or no log set.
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
    // The reason is logged under its enum name, for example UnknownReason, in the same form as the
    // literal used for manual changes.
    EventUtils::registerDocumentFieldChange(
            m_eventLog, m_document,
            QString::fromLatin1(QMetaEnum::fromType<SetReason>().valueToKey(reason)), field,
            original, modified);
}

void DocumentEditor::setAutoCompleteFieldsModels(const QMap<Document::Field, FieldsModel *> &models)
{
    m_completers.clear();
    for (auto it = models.constBegin(); it != models.constEnd(); ++it) {
        // Null for a field without an editor; the casts below then all fail and the warning names
        // the field.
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
    // Does nothing when the tags have no editor or one of another class.
    if (auto *tags = qobject_cast<StringListEdit *>(m_fieldEditors.value(Document::TagsField)))
        tags->setCompleter(completer);
}

void DocumentEditor::setFileList(const QList<DocumentFile> &files)
{
    // The current m_document goes along with the files, so the document has to be set before its
    // list.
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
    // The actions are created once and know no file of their own; their slots act on
    // m_contextFile.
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
    // Built at first use and then reused; only the enabled states below change from file to file.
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
    // Without a local path there is nothing to open on this machine. Removing the file depends
    // only on whether the list can be edited.
    const bool local = !file.localFile().toString().isEmpty();
    m_openFileAction->setEnabled(local);
    m_openFileExternallyAction->setEnabled(local);
    m_openFolderAction->setEnabled(local);
    // popup returns at once, so the file is kept in a member for the action that may be chosen
    // later.
    m_contextFile = file;
    m_removeFileAction->setEnabled(!m_filesEdit->isReadOnly());
    m_fileContextMenu->popup(m_filesEdit->mapToGlobal(position));
}

void DocumentEditor::openFileInternally(const DocumentFile &file)
{
    // Pending edits are saved before the request goes out, so they are not left waiting in the
    // form while the document is being read.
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
    // Goes through the list editor and not straight to the document.
    m_filesEdit->removeFile(m_contextFile);
}

DocumentFile DocumentEditor::selectedDocumentFile()
{
    // The file for which the context menu was last opened; a default-constructed one before the
    // first time.
    return m_contextFile;
}

#include "moc_DocumentEditor.cpp"
