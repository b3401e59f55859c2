/*
 * Declares the editor widget that shows one document's metadata and writes the user's changes back
 * to it. setDocument() registers the editor as an observer, fills the editors through
 * setEditorFieldValue() and notes what each of them reads back; save() reads them again with the
 * same conversions and stores the fields that differ. The hashes keyed by Document::Field tie each
 * field to its editor, label, spacer and lookup widget, and the loading, reading and saving code
 * finds its widgets through them. The form must therefore be built before a document is set.
 */
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScopedPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/DocumentFileFetcher.h"
#include "data/DocumentObserver.h"
#include "data/FieldDescriptor.h"
#include "remote/ApiError.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"
#include "ui/details/PeopleEdit.h"
#include "ui/details/UserEditDetector.h"

class DetailsLineEdit;
class EventLog;
class ExpandingTextEdit;
class FieldsModel;
class FileListEdit;
class LookupWidget;
class MetadataLookupService;
class Organizer;
class PeopleTextEdit;
class QAction;
class QBoxLayout;
class QComboBox;
class QCompleter;
class QGridLayout;
class QLabel;
class QLayout;
class QMenu;
class QSpacerItem;
class QueuedObserverHandOver;
class QVBoxLayout;
class SearchEngine;
class SharedAction;

// The metadata form of the details pane: a fixed part (type, title, people,
// publication, abstract, tags, keywords, URLs, identifiers, files) and one
// generated editor for every further field. It shows one document at a time,
// hides the fields its type does not use unless they hold a value, writes the
// edits back on save() and completes a document from the catalog.
class DocumentEditor : public QWidget, public DocumentObserver
{
    Q_OBJECT

public:
    // UnknownReason marks a plain load: setEditorFieldValue() then changes the editor without
    // reporting it. With one of the other reasons, a line or text editor whose content changes is
    // passed on to registerAutomaticChange().
    enum SetReason { UnknownReason = 0, LookupReason = 1, SearchReason = 2, ManualReason = 3 };
    Q_ENUM(SetReason)

    enum FontType {
        NormalFont = 0,
        TitleFont = 1,
        AuthorsFont = 2,
        PublicationFont = 3,
        HeaderFont = 4
    };

    explicit DocumentEditor(QWidget *parent = nullptr);
    ~DocumentEditor() override;

    QSize sizeHint() const override;
    // As tall as the rows need: a scroll area around the editor scrolls
    // instead of squeezing rows to nothing.
    QSize minimumSizeHint() const override;

    static void setupDocumentTypeComboBox(QComboBox *combo);
    // Leaves the current choice as it is when the combo has no entry for the type.
    static void selectTypeInComboBox(Document::Type type, QComboBox *combo);
    static QList<Document::Field> singleDocumentFields();
    static int categorySpacing() { return 16; }

    // The type whose fields the form shows. It is Generic while the combo shows no entry, so the
    // result alone does not tell whether the document has a type; savedFormValue() makes that
    // distinction.
    Document::Type documentType() const;
    void setDocumentType(Document::Type type);

    // By value: reset() passes the shown document itself, which is cleared
    // on the way.
    void setDocument(Document::Pointer document);
    Document::Pointer document() const { return m_document; }
    // Reads a flag that save() and the loading of a document clear; it does not compare the
    // editors with the document.
    bool hasUnsavedChanges() const { return m_modified; }

    bool singleDocumentFieldsEnabled() const { return m_singleDocumentFieldsEnabled; }
    void setSingleDocumentFieldsEnabled(bool enabled);

    void setAdditionalFields(const QList<Document::Field> &fields);
    // The order of the list is arbitrary, because the fields are kept in a set.
    QList<Document::Field> additionalFields() const { return m_additionalFields.values(); }

    void setFieldVisible(Document::Field field, bool visible);
    bool isFieldVisible(Document::Field field) const;
    void setVisibleFields(const QList<FieldDescriptor> &descriptors);
    void updateVisibleFieldsForDocumentContentAndType();

    void setFieldsReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    bool isDocReadOnly() const { return m_docReadOnly; }
    void updateHideFromCorvantaWebEnabledState();
    void updateTabOrder();
    void updateLayoutIfContainedInScrollArea();

    // This and the next three lookups return null for a field that has no such widget. The title,
    // for instance, has an editor but no label, and only fields placed under a header of their own
    // have a header spacer.
    QWidget *fieldEditor(Document::Field field) const { return m_fieldEditors.value(field); }
    QLabel *fieldLabel(Document::Field field) const { return m_fieldLabels.value(field); }
    QWidget *lookupWidget(Document::Field field) const { return m_lookupWidgets.value(field); }
    QSpacerItem *headerSpacer(Document::Field field) const { return m_headerSpacers.value(field); }
    // The heading above the identifier rows belongs to no single field, so fieldLabel() and
    // headerSpacer() cannot find it; these two getters can.
    QLabel *catalogIdsLabel() const { return m_catalogIdsLabel; }
    QSpacerItem *catalogIdsSpacer() const { return m_catalogIdsSpacer; }
    QWidget *catalogLinkBadge() const { return m_catalogLinkBadge; }
    FileListEdit *filesEdit() const { return m_filesEdit; }
    QFont editorFont(FontType type) const;

    // The box layout that holds the widget; null when none does.
    QBoxLayout *findLayout(QWidget *widget, QLayout *start = nullptr);

    void setEditorFieldValue(Document::Field field, const QVariant &value, SetReason reason);
    QVariant editorFieldValue(Document::Field field) const;
    // Not const because a list of people also refills m_peopleLineTypes, which the people editor
    // needs along with the text.
    QString variantToString(const QVariant &value);

    void setEventLog(EventLog *eventLog);
    void setAutoCompleteFieldsModels(const QMap<Document::Field, FieldsModel *> &models);
    void setPeopleEditAutoCompleteFieldsModel(FieldsModel *model);
    void setTagsCompleter(QCompleter *completer);
    void setFileList(const QList<DocumentFile> &files);
    void setOrganizer(Organizer *organizer);
    void setSearchEngine(SearchEngine *engine) { m_searchEngine = engine; }
    SearchEngine *searchEngine() const { return m_searchEngine; }
    MetadataLookupService *lookupService() const { return m_lookupService; }

    static QString prepareTextLookup(const QString &prefix, const QString &text);
    void mergeDocument(const Document::Pointer &from, SetReason reason);
    QVariant mergeNameField(const QVariant &current, const QVariant &lookedUp) const;
    QVariant mergeUrlsField(const QList<QUrl> &current, const QVariant &lookedUp) const;

    virtual QList<DocumentEditorDeduplication::DocumentFieldPosition> documentFieldsPositions();
    virtual QList<DocumentEditorDeduplication::DocumentFilePosition> documentFilesPositions();

    // The file actions, for hosts and tests.
    QAction *openFileAction() const { return m_openFileAction; }
    SharedAction *openFileExternallyAction() const { return m_openFileExternallyAction; }
    QAction *openFolderAction() const { return m_openFolderAction; }
    QAction *removeFileAction() const { return m_removeFileAction; }
    QMenu *fileContextMenu() const { return m_fileContextMenu; }

public slots:
    void save();
    // Drops unsaved edits by loading the shown document again from its stored values.
    void reset();
    void search();
    void updateVisibleFields();

signals:
    // Sent once a document is fully loaded and the update depth is lowered again. Setting a null
    // document does not send it.
    void documentSet(Document::Pointer document);
    void fileOpenRequested(Document::Pointer document, DocumentFile file,
                           DocumentFileFetcher::ViewerType viewerType);
    void openFolderRequested(Document::Pointer document, DocumentFile file);
    // Sent after each load of a document and each save, even if the form was unmodified before, so
    // a receiver must cope with the same value twice in a row.
    void modifiedChanged(bool modified);
    void automaticFieldChange(Document::Field field, QVariant newValue);
    void searchSucceeded();
    void searchFailed();
    void fieldManuallyChanged(Document::Field field);
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;
    void documentAddedToFolder(const Document::Pointer &document, Folder *folder) override;
    void documentRemovedFromFolder(const Document::Pointer &document, Folder *folder) override;
    void onDocumentRemoved(const Document::Pointer &document) override;
    void documentDestroyed(const Document::Pointer &document);

private slots:
    void registerManualChange(Document::Field field, const QString &original,
                              const QString &modified);
    void registerAutomaticChange(Document::Field field, DocumentEditor::SetReason reason,
                                 const QString &original, const QString &modified);
    void changeType(int index);
    void initializeEditors(const QList<FieldDescriptor> &fields);
    void setModified();
    void setNotModified();
    void openFileInternally(const DocumentFile &file);
    void openContextFilesInternally();
    void openContextFilesExternally();
    void openContextFolders();
    void removeContextFiles();
    void showFileContextMenu(const DocumentFile &file, const QPoint &position);
    void lookupIdentifier();
    void lookupCompleted(const QList<Document::Pointer> &documents);
    void lookupFailed(const ApiError &error);
    void lookupFieldTextChanged(const QString &newText);
    DocumentFile selectedDocumentFile();

private:
    void createTopFixedFields();
    void createBottomFixedFields();
    void createNormalFields(QBoxLayout *layout);
    // Each text editor holds the user to its field's stored length while
    // typing, so that nothing is cut without a word when it is saved.
    void limitFieldLengths();
    // Returns null when the descriptor's editor type is not one the generated rows support; the
    // caller then leaves the field out.
    QWidget *createFieldEditor(const FieldDescriptor &descriptor);
    // With NullField the spacer and label are recorded in no hash, so a caller that wants to hide
    // or change them later must keep the returned pair.
    QPair<QSpacerItem *, QLabel *> createHeaderLabel(const QString &caption, Document::Field field,
                                                     QBoxLayout *layout = nullptr);
    void createVerticalField(const QString &caption, QWidget *widget, Document::Field field,
                             QBoxLayout *layout = nullptr);
    QLabel *createFieldLabel(Document::Field field, const QString &text);
    void addFieldToGrid(QGridLayout *grid, Document::Field field, const QString &caption,
                        QWidget *widget);
    DetailsLineEdit *createGridField(QGridLayout *grid, const QString &caption,
                                     Document::Field field, bool hasLookup);
    void setSpacerVisible(QSpacerItem *spacer, QWidget *widget, bool visible);
    void setFieldEditorReadOnly(QWidget *widget, bool readOnly);
    void watchCheckBoxInput(QWidget *checkBox);
    QList<QWidget *> findWidgets(QLayout *layout) const;
    void listenForChangeSignals();
    void setupFileContextActions();
    void updateLookupButtonEnabledState(Document::Field field, const QString &text);
    // Must run after the editor has been filled, since it stores what the editor gives back and
    // not what was put in.
    void rememberLoadedValue(Document::Field field);
    // The form's value of a field as save() would write it.
    QVariant savedFormValue(Document::Field field) const;
    static bool sameFormValue(const QVariant &a, const QVariant &b);
    void endLookup(bool succeeded);
    static QString fieldKey(Document::Field field);

    // The central table of the form. A field is loaded, compared and saved only if it has an entry
    // here, and createNormalFields() skips fields that already have one.
    QHash<Document::Field, QWidget *> m_fieldEditors;
    QHash<Document::Field, QLabel *> m_fieldLabels;
    QHash<Document::Field, QWidget *> m_lookupWidgets;
    QHash<Document::Field, QSpacerItem *> m_headerSpacers;
    // Fields that createNormalFields() must not generate a row for, even when they have no entry
    // in m_fieldEditors.
    QSet<Document::Field> m_fixedFields;
    Document::Pointer m_document;
    bool m_modified = false;
    QHash<Document::Field, QCompleter *> m_completers;
    QHash<Document::Field, PeopleTextEdit *> m_peopleEdits;
    // Filled by variantToString() with one status per line of its text and read straight
    // afterwards by setEditorFieldValue(). It describes the people converted last, whichever field
    // they came from.
    QList<PeopleEdit::FormatStatus> m_peopleLineTypes;
    QMenu *m_fileContextMenu = nullptr;
    QAction *m_openFileAction = nullptr;
    SharedAction *m_openFileExternallyAction = nullptr;
    QAction *m_openFolderAction = nullptr;
    QAction *m_removeFileAction = nullptr;
    // The reverse of m_lookupWidgets: it leads from a lookup widget back to the field whose
    // identifier it looks up.
    QHash<LookupWidget *, Document::Field> m_lookupWidgetFields;
    bool m_singleDocumentFieldsEnabled = true;
    // A counter and not a flag, so that an update started inside another one does not end the
    // outer one early. Each increment needs its decrement on every way out.
    int m_updateDepth = 0;
    // True while save() writes to the document; setEditorFieldValue() then leaves the focused
    // editor alone.
    bool m_saving = false;
    bool m_lookupInProgress = false;
    LookupWidget *m_lookupWidget = nullptr;
    SearchEngine *m_searchEngine = nullptr;
    // Fields outside the standard range that createNormalFields() generates rows for as well.
    QSet<Document::Field> m_additionalFields;
    // Emptied on each load, so that a file action cannot act on a file of the document shown
    // before.
    DocumentFile m_contextFile;
    QHash<QWidget *, QLayout *> m_layoutCache;
    QLabel *m_catalogIdsLabel = nullptr;
    QSpacerItem *m_catalogIdsSpacer = nullptr;
    QVBoxLayout *m_normalFieldsLayout = nullptr;
    QSet<Document::Field> m_catalogIdFields;
    bool m_readOnly = false;
    // Becomes null by itself when the log object is destroyed, so it has to be tested before use.
    QPointer<EventLog> m_eventLog;
    UserEditDetector m_userEditDetector;
    ExpandingTextEdit *m_titleEdit = nullptr;
    Organizer *m_organizer = nullptr;
    MetadataLookupService *m_lookupService = nullptr;
    // The document's own read-only state, taken over on each load.
    bool m_docReadOnly = false;
    QWidget *m_catalogLinkBadge = nullptr;
    FileListEdit *m_filesEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    // What each editor read back right after it was loaded from the
    // document: save() writes only the fields whose editors now differ, so
    // values the editors cannot show exactly (line breaks, free-text
    // dates) survive edits of other fields.
    QHash<Document::Field, QVariant> m_loadedValues;
    // Changes of the shown document made on another thread reach the
    // widgets on this one.
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
