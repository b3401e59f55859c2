/*
 * Drives the widgets of the pane from the entry of m_tabData at m_currentTabIndex. A new selection
 * or tab goes through showDocuments() and setSingleDocument(), which hand one document, real or
 * representative, to the editor and observe it for changes. Edits travel back through
 * saveChanges(), called by the timer and before a selection or tab is replaced. That order
 * matters: a save pairs what the widgets hold with the documents of the current tab, so both must
 * still belong together when it runs.
 */
#include "ui/details/PropertiesContextMapper.h"

#include <QRegExp>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <memory>
#include <vector>

#include "data/DataStore.h"
#include "data/DocumentChangeCommand.h"
#include "data/DocumentFieldTable.h"
#include "data/DocumentFile.h"
#include "data/DocumentUndoObserver.h"
#include "data/FieldValues.h"
#include "data/QueuedObserverHandOver.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/xml/XmlUtils.h"
#include "ui/details/BookmarksWidget.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/details/DocumentDetailsReadOnlyPanel.h"
#include "ui/details/DocumentDetailsReviewPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/NotesWidgetBase.h"
#include "ui/chrome/StatusBar.h"
#include "pdfViewer/PdfViewer.h"

PropertiesContextMapper::UndoContext::UndoContext(MainWindowTabViewController *controller)
    : m_tabViewController(controller)
{ }

ViewerTabs *PropertiesContextMapper::UndoContext::viewerTabs() const
{
    return m_tabViewController.data();
}

int PropertiesContextMapper::UndoContext::getNextAnnotationCommandLocId()
{
    return ++m_lastAnnotationCommandLocId;
}

// Passes null for the duplicates panel, the group settings and the duplicates view; the code that
// uses the panel or the view tests for null first.
PropertiesContextMapper::PropertiesContextMapper(
        NotesWidgetBase *notesWidget, DocumentEditor *editor,
        DocumentEditorDeduplication *deduplication, BookmarksWidget *bookmarks,
        MainWindowTabViewController *tabViewController, QWidget *detailsPane,
        DocumentDetailsReviewPanel *reviewPanel, DocumentDetailsReadOnlyPanel *readOnlyPanel,
        StatusBar *statusBar, DataStore *dataStore, QUndoStack *undoStack, QObject *parent)
    : PropertiesContextMapper(notesWidget, editor, deduplication, bookmarks, tabViewController,
                              detailsPane, reviewPanel, nullptr, readOnlyPanel, nullptr, nullptr,
                              statusBar, dataStore, undoStack, parent)
{ }

// notesWidget, editor and undoStack are used without a null test and must be given. The tab
// controller, the details pane, the bookmarks, the status bar and the panels may be null, and
// their part is then left out.
PropertiesContextMapper::PropertiesContextMapper(
        NotesWidgetBase *notesWidget, DocumentEditor *editor,
        DocumentEditorDeduplication *deduplication, BookmarksWidget *bookmarks,
        MainWindowTabViewController *tabViewController, QWidget *detailsPane,
        DocumentDetailsReviewPanel *reviewPanel,
        DocumentDetailsDeduplicationPanel *deduplicationPanel,
        DocumentDetailsReadOnlyPanel *readOnlyPanel, GroupSettingsWidget *groupSettings,
        DeduplicationView *deduplicationView, StatusBar *statusBar, DataStore *dataStore,
        QUndoStack *undoStack, QObject *parent)
    : QObject(parent)
    , m_tabViewController(tabViewController)
    , m_detailsPane(detailsPane)
    , m_dataStore(dataStore)
    , m_undoStack(undoStack)
    , m_documentEditor(editor)
    , m_documentEditorDeduplication(deduplication)
    , m_bookmarksWidget(bookmarks)
    , m_notesWidget(notesWidget)
    , m_reviewPanel(reviewPanel)
    , m_deduplicationView(deduplicationView)
    , m_deduplicationPanel(deduplicationPanel)
    , m_readOnlyPanel(readOnlyPanel)
    , m_groupSettingsWidget(groupSettings)
    , m_statusBar(statusBar)
    , m_saveTimer(new UpdateTimer(this))
    , m_undoContext(new UndoContext(tabViewController))
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    setThreadHandOver(m_handOver.data());

    m_saveTimer->setMinimumDelay(2000);
    m_saveTimer->setMaximumDelay(5000);
    // Typing in the note and edits in the form only schedule this one timer, so a single save
    // picks up both and they share an undo step.
    connect(m_saveTimer, &UpdateTimer::update, this, &PropertiesContextMapper::saveChanges);
    connect(m_notesWidget, &NotesWidgetBase::noteTextChanged, m_saveTimer,
            &UpdateTimer::scheduleUpdate);
    // This signal also reports false, when the form is no longer modified, so it goes through a
    // slot that schedules a save for true alone.
    connect(m_documentEditor, &DocumentEditor::modifiedChanged, this,
            &PropertiesContextMapper::metadataFormModified);
    if (m_deduplicationPanel && m_deduplicationView) {
        connect(m_deduplicationPanel, &DocumentDetailsDeduplicationPanel::confirmationClicked,
                m_deduplicationView, &DeduplicationView::mergeDocuments);
        connect(m_deduplicationPanel, &DocumentDetailsDeduplicationPanel::notADuplicateClicked,
                m_deduplicationView, &DeduplicationView::notADuplicate);
    }
    if (m_tabViewController) {
        connect(m_tabViewController,
                QOverload<int, const QString &>::of(
                        &MainWindowTabViewController::tabStatusMessageChanged),
                this, &PropertiesContextMapper::setStatusMessage);
    }
    if (m_reviewPanel)
        m_reviewPanel->hide();
}

PropertiesContextMapper::~PropertiesContextMapper()
{
    // Members are destroyed after this body, so the observing ends while m_handOver still exists.
    // Nothing is saved here; finalSave() is the call that runs a pending save.
    unobserveAll();
}

void PropertiesContextMapper::finalSave()
{
    m_saveTimer->finish();
}

QList<Document::Pointer> PropertiesContextMapper::documents(int tabIndex) const
{
    // With no tab chosen yet m_currentTabIndex is itself -1, so the range test below still has to
    // catch it and give an empty list.
    if (tabIndex == -1)
        tabIndex = m_currentTabIndex;
    if (tabIndex < 0 || tabIndex >= m_tabData.size())
        return {};
    return m_tabData.at(tabIndex).documents;
}

Document::Pointer PropertiesContextMapper::currentDocument() const
{
    const QList<Document::Pointer> shown = documents(-1);
    return shown.size() == 1 ? shown.first() : Document::Pointer();
}

bool PropertiesContextMapper::isDocReadOnly() const
{
    return m_documentEditor->isDocReadOnly();
}

// Fills the gap up to the index: asked for tab 3 while empty, it appends four entries. tabIndex
// must not be negative, which the callers test first. The reference holds only until m_tabData
// next grows or shrinks.
PropertiesContextMapper::TabData &PropertiesContextMapper::createTabData(int tabIndex)
{
    while (m_tabData.size() <= tabIndex)
        m_tabData.append(TabData());
    return m_tabData[tabIndex];
}

void PropertiesContextMapper::setDocument(int tabIndex, const Document::Pointer &document)
{
    // A null document becomes an empty list, not a list holding null: the pane is then disabled as
    // for no selection, whereas saveChanges() gives up on a list with a null in it.
    setDocuments(tabIndex,
                 document ? QList<Document::Pointer> {document} : QList<Document::Pointer>());
}

void PropertiesContextMapper::setDocuments(int tabIndex, const QList<Document::Pointer> &documents)
{
    // Has to come before the list is replaced. The widgets still hold edits of the old documents,
    // and saveChanges() looks its targets up in m_tabData, so a later call would write them into
    // the new ones.
    saveChanges();
    if (tabIndex < 0)
        return;
    createTabData(tabIndex).documents = documents;
    if (tabIndex == m_currentTabIndex)
        showDocuments(documents);
}

void PropertiesContextMapper::setCurrentTabIndex(int tabIndex)
{
    // Saves while m_currentTabIndex still names the tab being left, so the edits reach that tab's
    // documents.
    saveChanges();
    if (tabIndex < 0)
        return;
    m_currentTabIndex = tabIndex;
    showDocuments(documents(tabIndex));
    if (m_statusBar)
        m_statusBar->showMessage(createTabData(tabIndex).statusMessage, 0);
    // Tab 0 is shown like the others but does not emit the signal.
    if (tabIndex > 0)
        emit currentDocTabIndexChanged();
}

void PropertiesContextMapper::setStatusMessage(int tabIndex, const QString &text)
{
    if (tabIndex < 0)
        return;
    // Kept for background tabs too; setCurrentTabIndex() shows the message once the tab comes to
    // the front.
    createTabData(tabIndex).statusMessage = text;
    if (tabIndex == m_currentTabIndex && m_statusBar)
        m_statusBar->showMessage(text, 0);
}

void PropertiesContextMapper::removeAt(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= m_tabData.size())
        return;
    const int current = m_currentTabIndex;
    // Leaving the current tab first saves its edits while its entry and index are still valid.
    // Removing the entry shifts all later ones down by one, which the branches below make up for:
    // with tab 3 current, removing tab 1 makes it tab 2, while removing tab 4 leaves it at 3.
    setCurrentTabIndex(0);
    m_tabData.remove(tabIndex);
    const int count = m_tabData.size();
    if (tabIndex == current)
        setCurrentTabIndex(std::min(tabIndex + 1, count - 1));
    else if (current > tabIndex)
        setCurrentTabIndex(current - 1);
    else
        setCurrentTabIndex(current);
}

void PropertiesContextMapper::metadataFormModified(bool modified)
{
    if (modified)
        m_saveTimer->scheduleUpdate();
}

// Called on every change of selection or tab, after the save. Zero documents clear and disable the
// pane, one is edited directly, and several are edited through a new representative document.
void PropertiesContextMapper::showDocuments(const QList<Document::Pointer> &documents)
{
    // Remembers how long each note was before this selection was edited. saveTagsNotesKeywords()
    // cuts back to that length, so repeated saves replace the text added to a note instead of
    // adding it again.
    m_originalNoteLengths.clear();
    for (const Document::Pointer &document : documents) {
        if (document) {
            m_originalNoteLengths.insert(
                    document, document->fieldValue<QString>(DocumentEnums::NoteField).length());
        }
    }
    const int count = documents.size();
    m_documentEditor->setSingleDocumentFieldsEnabled(count < 2);
    if (count == 0) {
        setSingleDocument(Document::Pointer());
    } else if (count == 1) {
        setSingleDocument(documents.first());
    } else {
        m_representativeDocument = createRepresentativeDocument(documents);
        setSingleDocument(m_representativeDocument);
    }
    if (m_detailsPane)
        m_detailsPane->setEnabled(count > 0);
    // Runs even when setSingleDocument() returned early for the same document, since the notes
    // widget also needs the count.
    m_notesWidget->setDocument(m_currentDocument, count);
    emit activeDocumentChanged(m_currentDocument, count);
    emit activeDocumentsChanged(documents);
}

void PropertiesContextMapper::setSingleDocument(const Document::Pointer &document)
{
    // Showing the same document again leaves the form alone. Null does not stop here, so an empty
    // selection still resets the editor and the panels.
    if (m_currentDocument && m_currentDocument == document)
        return;
    // Only the shown document is observed. The old one is dropped before m_currentDocument
    // changes, as the pointer to it is gone afterwards.
    if (m_currentDocument)
        unobserveDocument(m_currentDocument.data());
    m_currentDocument = document;
    if (m_currentDocument)
        observeDocument(m_currentDocument.data());

    m_documentEditor->setDocument(document);
    m_documentEditor->setEnabled(bool(document));
    showHideNeedsConfirmationBox(document);
    showHideReadOnlyBox(document);

    // value(0) gives a default DocumentFile when the document has no files, so the bookmarks
    // widget does not keep the file shown before.
    const DocumentFile file = document ? document->files().value(0) : DocumentFile();
    if (m_bookmarksWidget)
        m_bookmarksWidget->setFile(file.localFilePath(), file.hash());
}

void PropertiesContextMapper::setDeduplicationBoxVisible(bool visible)
{
    if (m_deduplicationPanel)
        m_deduplicationPanel->setVisible(visible);
}

// Decides afresh each time a document is set and when its confirmed field changes. A
// representative document is marked as confirmed, so a selection of several does not bring up the
// panel.
void PropertiesContextMapper::showHideNeedsConfirmationBox(const Document::Pointer &document)
{
    if (!m_reviewPanel)
        return;
    // isHidden() tells whether the panel itself was hidden, not whether it is on screen, so a
    // panel inside a window not yet shown already counts as taking the place.
    if (!document || document->fieldValue<bool>(DocumentEnums::ConfirmedField)
        || document->isReadOnly() || (m_deduplicationPanel && !m_deduplicationPanel->isHidden())) {
        m_reviewPanel->hide();
        return;
    }
    const QList<Document::Pointer> shown = documents(-1);
    m_reviewPanel->setReadOnly(document->isReadOnly());
    m_reviewPanel->setSearchByMetadataEnabled(shown.size() == 1 && shown.first()
                                              && !shown.first()->isReadOnly());
    m_reviewPanel->show();
}

void PropertiesContextMapper::showHideReadOnlyBox(const Document::Pointer &document)
{
    if (!m_readOnlyPanel)
        return;
    const bool readOnly = document && document->isReadOnly();
    m_readOnlyPanel->setVisible(readOnly);
    if (readOnly)
        m_readOnlyPanel->setReason(document->readOnlyReason());
}

// Builds a new document holding what all the given ones have in common; the documents themselves
// are only read. The list must not be empty, since the first entry supplies the starting values.
Document::Pointer PropertiesContextMapper::createRepresentativeDocument(
        const QList<Document::Pointer> &documents) const
{
    Document::Pointer representative = Document::create();
    const Document::Pointer &first = documents.first();
    // The first document's values, narrowed to those every other document
    // holds too: each document is read once under its lock, and the walk
    // ends when nothing is left in common (an import's 20,000 documents
    // selected at once share a few values to the end).
    const QHash<DocumentEnums::Field, QVariant> firstFields = first->fields();
    std::vector<std::pair<DocumentEnums::Field, QVariant>> common;
    common.reserve(size_t(firstFields.size()));
    for (auto it = firstFields.cbegin(); it != firstFields.cend(); ++it)
        common.emplace_back(it.key(), it.value());
    // A field drops out at the first document that differs: with years 2001, 2001 and 2005 the
    // year goes at the third, while a journal equal in all three stays.
    for (auto it = documents.cbegin() + 1; it != documents.cend() && !common.empty(); ++it) {
        (*it)->readFields([&common](const DocumentFieldTable &fields) {
            common.erase(std::remove_if(common.begin(), common.end(),
                                        [&fields](const std::pair<DocumentEnums::Field,
                                                                  QVariant> &value) {
                                            return !Corvanta::valueEquals<QVariant>(
                                                    value.second, fields.stored(value.first));
                                        }),
                         common.end());
        });
    }
    QHash<DocumentEnums::Field, QVariant> shared;
    shared.reserve(int(common.size()));
    for (const auto &value : common)
        shared.insert(value.first, value.second);
    representative->setFields(shared);

    const bool anyReadOnly
            = std::any_of(documents.cbegin(), documents.cend(),
                          [](const Document::Pointer &document) { return document->isReadOnly(); });
    if (anyReadOnly) {
        representative->setReadOnlyIfNoGroup(
                true, tr("At least one of the selected documents is read only."));
    }
    // The note starts empty even if all the notes are equal, because text typed for several
    // documents is added to each one's own note, not put in its place.
    representative->setFieldValue(DocumentEnums::NoteField, QVariant());

    const QStringList firstTags = first->tags();
    QSet<QString> tags(firstTags.cbegin(), firstTags.cend());
    for (auto it = documents.cbegin() + 1; it != documents.cend() && !tags.isEmpty(); ++it) {
        const QStringList own = (*it)->tags();
        tags.intersect(QSet<QString>(own.cbegin(), own.cend()));
    }
    // A QSet has no fixed order, so the tags are sorted to come out the same each time.
    QStringList sortedTags = tags.values();
    std::sort(sortedTags.begin(), sortedTags.end());
    representative->setTags(sortedTags);
    // Keeps showHideNeedsConfirmationBox() from offering the review panel for the whole selection.
    representative->setFieldValue(DocumentEnums::ConfirmedField, true);
    return representative;
}

void PropertiesContextMapper::saveChanges()
{
    // This save covers whatever the timer was waiting for, also when the call comes from a change
    // of tab or selection.
    m_saveTimer->cancelUpdate();
    const QList<Document::Pointer> docs = documents(m_currentTabIndex);
    if (docs.contains(Document::Pointer()))
        return;

    // Collects the changes of all documents as children, which makes them one undo step. If
    // nothing changed, the pointer deletes the command together with any empty children.
    auto parent = std::make_unique<QUndoCommand>();
    bool changed = false;

    // The form goes first: for several documents save() moves its values into the representative
    // document, and saveTagsNotesKeywords() then reads the edited tags and keywords from there.
    if (m_documentEditor->document() && m_documentEditor->hasUnsavedChanges())
        changed = saveMetadata(docs, parent.get());

    if (!docs.isEmpty() && saveTagsNotesKeywords(docs, parent.get()))
        changed = true;

    if (!changed)
        return;
    // Stamps every document of the selection, including those this save left as they were, but
    // only once something has changed.
    for (const Document::Pointer &document : docs)
        document->updateModifiedTime();
    // The stack takes ownership and calls redo() at once, when the documents already hold the new
    // values.
    m_undoStack->push(parent.release());
}

bool PropertiesContextMapper::saveMetadata(const QList<Document::Pointer> &docs,
                                           QUndoCommand *parent)
{
    const DataStore::Transaction transaction(m_dataStore);
    if (docs.size() == 1) {
        const Document::Pointer document = m_documentEditor->document();
        const QVariant modified = document->fieldValue<QVariant>(DocumentEnums::ModifiedField);
        // Made before save() writes, so that the command can tell the old values from the new. A
        // null command means that the document ended up as it was.
        DocumentUndoObserver observer(document);
        m_documentEditor->save();
        if (observer.createDocumentChangeCommand(parent))
            return true;
        // The editor stamps every save; an edit taken back changed nothing.
        document->setFieldValue(DocumentEnums::ModifiedField, modified);
        return false;
    }

    // Writes to the representative document only. The real documents are still untouched, so
    // building a second representative from them gives the shared values as they were before the
    // edit.
    m_documentEditor->save();
    const QList<DocumentEnums::Field> before = createRepresentativeDocument(docs)->fields().keys();
    const QHash<DocumentEnums::Field, QVariant> after = m_documentEditor->document()->fields();
    // These fields are not spread over the selection. Notes and tags have their own merge in
    // saveTagsNotesKeywords(), which keeps what belongs to one document alone.
    QList<DocumentEnums::Field> excluded = DocumentEditor::singleDocumentFields();
    excluded << DocumentEnums::DeletionPendingField << DocumentEnums::DeduplicatedField
             << DocumentEnums::ImporterField << DocumentEnums::NoteField
             << DocumentEnums::PrivacyField << DocumentEnums::TagsField;

    // A value all documents shared and the user cleared is cleared in each,
    // within the same undo step as the other edits.
    QList<DocumentEnums::Field> cleared;
    // If all share a journal and a publisher and the user empties the publisher, it is in before
    // but not in after, and so gets cleared. A field in which the documents differ is in neither
    // unless the user fills it in, and each keeps its own value.
    for (DocumentEnums::Field field : before) {
        if (!after.contains(field) && !excluded.contains(field))
            cleared.append(field);
    }

    bool changed = false;
    for (const Document::Pointer &document : docs) {
        DocumentUndoObserver observer(document);
        for (DocumentEnums::Field field : qAsConst(cleared))
            document->setFieldValue(field, QVariant());
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!excluded.contains(it.key()))
                document->setFieldValue(it.key(), it.value());
        }
        if (observer.createDocumentChangeCommand(parent))
            changed = true;
    }
    return changed;
}

bool PropertiesContextMapper::saveTagsNotesKeywords(const QList<Document::Pointer> &docs,
                                                    QUndoCommand *parent)
{
    const QString note = m_notesWidget->note(m_currentTabIndex);
    // For one document only the note is left to write; its tags and keywords were saved with the
    // form. For several, the typed note is added to each and the tags and keywords are merged.
    if (docs.size() == 1) {
        const Document::Pointer &document = docs.first();
        if (Corvanta::compareUserField(DocumentEnums::NoteField,
                                       document->fieldValue<QVariant>(DocumentEnums::NoteField),
                                       note)) {
            return false;
        }
        DocumentUndoObserver observer(document);
        document->setFieldValue(DocumentEnums::NoteField, note);
        return observer.createDocumentChangeCommand(new QUndoCommand(parent)) != nullptr;
    }
    if (docs.size() < 2 || !m_documentEditor->document())
        return false;

    const auto toSet
            = [](const QStringList &list) { return QSet<QString>(list.cbegin(), list.cend()); };
    // Filters out empty strings, which would otherwise count as a change and be written to every
    // document.
    const QRegExp nonEmpty(QStringLiteral("^.+$"), Qt::CaseSensitive);
    // What the pane showed for all of them: the tags they share, and their
    // keywords where every one has the same.
    QSet<QString> repTags = toSet(docs.first()->tags());
    for (auto it = docs.cbegin() + 1; it != docs.cend() && !repTags.isEmpty(); ++it)
        repTags.intersect(toSet((*it)->tags()));
    // The lists are compared with their order, so the same keywords in another order count as not
    // shared. The shared set is then empty, and keywords typed in the editor are added to each
    // document's own.
    const QStringList firstKeywords = docs.first()->keywords();
    const bool keywordsShared
            = std::all_of(docs.cbegin() + 1, docs.cend(), [&](const Document::Pointer &document) {
                  return document->keywords() == firstKeywords;
              });
    const QSet<QString> repKeywords = keywordsShared ? toSet(firstKeywords) : QSet<QString>();
    const Document::Pointer edited = m_documentEditor->document();
    const QSet<QString> editorTags = toSet(edited->tags().filter(nonEmpty));
    const QSet<QString> editorKeywords = toSet(edited->keywords().filter(nonEmpty));

    // Counts only the text, so a note made of nothing but markup and blanks adds nothing.
    const int visibleLength = XmlUtils::XmlProcessors::removeAllTags(note).simplified().length();
    const bool tagsSame = editorTags == repTags;
    const bool keywordsSame = editorKeywords == repKeywords;
    // Nothing to write: no undo records either, which for the thousands of
    // documents of an import held the window on every change of selection.
    if (visibleLength == 0 && tagsSame && keywordsSame)
        return false;

    auto *child = new QUndoCommand(parent);
    bool changed = false;
    const DataStore::Transaction transaction(m_dataStore);
    for (const Document::Pointer &document : docs) {
        DocumentUndoObserver observer(document);
        if (!tagsSame) {
            // Takes out the tags that were shared and puts in those now in the editor. A document
            // with a, b and c, where a and b were shared and the editor holds a and d, ends with
            // a, c and d: b was removed by the user, and c is its own.
            QStringList tags = toSet(document->tags()).subtract(repTags).unite(editorTags).values();
            std::sort(tags.begin(), tags.end());
            document->setTags(tags);
        }
        if (!keywordsSame) {
            QStringList keywords = toSet(document->keywords())
                                           .subtract(repKeywords)
                                           .unite(editorKeywords)
                                           .values();
            std::sort(keywords.begin(), keywords.end());
            document->setKeywords(keywords);
        }
        if (visibleLength != 0) {
            // With an original note "abc" the length is 3. Typing "x" stores "abc<br/><br/>x";
            // when the user goes on to "xy", the next save cuts back to "abc" and stores
            // "abc<br/><br/>xy". A document that had no note gets the typed text without the
            // break.
            const int length = m_originalNoteLengths.value(document, 0);
            QString prefix = document->fieldValue<QString>(DocumentEnums::NoteField).left(length);
            if (!prefix.isEmpty())
                prefix += QStringLiteral("<br/><br/>");
            document->setFieldValue(DocumentEnums::NoteField, prefix + note);
        }
        if (observer.createDocumentChangeCommand(child))
            changed = true;
    }
    return changed;
}

void PropertiesContextMapper::confirmDocument()
{
    const Document::Pointer document = m_documentEditor->document();
    if (!document)
        return;
    // Confirming is an undo step of its own, apart from the saves of the form. As the shown
    // document is observed, setting the field also leads to onDocumentModified(), which hides the
    // review panel.
    DocumentUndoObserver observer(document);
    document->setFieldValue(DocumentEnums::ConfirmedField, true);
    if (DocumentChangeCommand *command = observer.createDocumentChangeCommand(nullptr))
        m_undoStack->push(command);
}

void PropertiesContextMapper::onDocumentModified(const Document::Pointer &document,
                                                 DocumentEnums::Field field, const QVariant &)
{
    if (field == DocumentEnums::ConfirmedField) {
        showHideNeedsConfirmationBox(document);
    } else if (field == DocumentEnums::TitleField && m_tabViewController) {
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        const QString title = document->fieldValue<QString>(DocumentEnums::TitleField);
        // Documents are matched by uuid, not by pointer, so a tab holding another object for the
        // same document is found too. The loop does not stop at the first match, as several tabs
        // can show one document, and tabs without a viewer are passed over.
        for (int i = 0; i < m_tabViewController->tabCount(); ++i) {
            const PdfViewer *viewer = m_tabViewController->viewerTab(i);
            if (viewer && viewer->document()
                && viewer->document()->fieldValue<QString>(DocumentEnums::UuidField) == uuid) {
                m_tabViewController->updateTabTitle(i, m_tabViewController->shortTabTitle(title));
            }
        }
    }
}

#include "moc_PropertiesContextMapper.cpp"
