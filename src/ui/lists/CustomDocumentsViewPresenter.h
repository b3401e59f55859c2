#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "data/Document.h"
#include "ui/lists/DocumentsView.h"

class CanonicalDocumentService;
class CatalogLinkBadge;
class CatalogSearchInstructions;
class CitationsDocumentsModel;
class DetailsNotesPane;
class DocumentCopyMovePolicy;
class DocumentSimpleActionPanel;
class Filter;
class FilterViewsController;
class FiltersModel;
class FolderDocumentsFilter;
class FolderPresenter;
class Group;
class GroupSettingsWidget;
class NotificationBar;
class QAbstractItemModel;
class QActionGroup;
class TemporaryDataStore;

// Shows, in the central documents view, a list of documents that are not in
// the library (catalog search results, related documents). The list lives in
// a group of its own under the services node of the collections tree;
// selecting that group opens the view, selecting anything else closes it and
// puts the library view back as it was.
class CustomDocumentsViewPresenter : public QObject
{
    Q_OBJECT

public:
    // The window's collaborators, none of them owned.
    struct Data
    {
        Data(FiltersModel *filtersModel = nullptr, DocumentsView *documentsView = nullptr,
             QActionGroup *viewAsActionGroup = nullptr, FolderPresenter *folderPresenter = nullptr,
             FolderDocumentsFilter *documentsFilter = nullptr,
             DetailsNotesPane *detailsNotesPane = nullptr,
             GroupSettingsWidget *groupSettingsWidget = nullptr,
             FilterViewsController *filterViewsController = nullptr,
             NotificationBar *notificationBar = nullptr,
             CatalogSearchInstructions *catalogSearchInstructions = nullptr,
             DocumentCopyMovePolicy *copyMovePolicy = nullptr,
             CanonicalDocumentService *canonicalDocumentService = nullptr)
            : filtersModel(filtersModel)
            , documentsView(documentsView)
            , viewAsActionGroup(viewAsActionGroup)
            , folderPresenter(folderPresenter)
            , documentsFilter(documentsFilter)
            , detailsNotesPane(detailsNotesPane)
            , groupSettingsWidget(groupSettingsWidget)
            , filterViewsController(filterViewsController)
            , notificationBar(notificationBar)
            , catalogSearchInstructions(catalogSearchInstructions)
            , copyMovePolicy(copyMovePolicy)
            , canonicalDocumentService(canonicalDocumentService)
        {
        }

        FiltersModel *filtersModel;
        DocumentsView *documentsView;
        QActionGroup *viewAsActionGroup;
        FolderPresenter *folderPresenter;
        FolderDocumentsFilter *documentsFilter;
        DetailsNotesPane *detailsNotesPane;
        GroupSettingsWidget *groupSettingsWidget;
        FilterViewsController *filterViewsController;
        NotificationBar *notificationBar;
        CatalogSearchInstructions *catalogSearchInstructions;
        DocumentCopyMovePolicy *copyMovePolicy;
        CanonicalDocumentService *canonicalDocumentService;
    };

    // How documents of the view reached the library.
    enum AddedMethod { Unknown = 0, Drag = 1, Panel = 2, Action = 3 };
    Q_ENUM(AddedMethod)

    CustomDocumentsViewPresenter(Data data, QObject *parent = nullptr);
    ~CustomDocumentsViewPresenter() override;

    const Data &data() const { return m_data; }

    void initGroup(Group *group);
    bool haveGroup() const;
    Group *group() const;
    Filter *currentSelectedFilter() const;
    Filter *groupParentFilter() const;
    void saveSelectedFilter(Filter *filter) { m_savedSelectedFilter = filter; }
    bool isActive() const { return m_active; }

    void setBusyIndicator(bool busy);
    void clearDocuments();
    // Takes a finished result list into the group.
    void acceptDocuments(const QList<Document::Pointer> &documents);
    void openView(DocumentsView::ViewMode mode);
    void closeView(Filter *filter);
    // The window's current selection; fills the details pane's action panel.
    void setDocumentsSelected(const QList<Document::Pointer> &selected);
    void addDocumentsToLibrary(QList<Document::Pointer> documents, AddedMethod method);
    // The catalogue badge of the details pane's editor, or null.
    CatalogLinkBadge *catalogLinkBadge() const;

signals:
    void opened(Group *openedGroup);
    void viewUpdated();
    void enableSearchAndFilter(bool enable);
    void startBusy();
    void endBusy();
    void attachmentCopyRequested(QHash<Document::Pointer, Document::Pointer> files);

protected slots:
    virtual void onDocumentsSelected(const QList<Document::Pointer> &selected);
    virtual void onDocumentsAddedToLibrary(
            const QHash<Document::Pointer, Document::Pointer> &sourceToDestMap, Filter *filter,
            AddedMethod method);
    virtual void open() = 0;
    virtual void close(Filter *filter) = 0;

    void addSelectedDocumentsToLibrary();
    void filterSelected(Filter *selectedFilter);
    void addOneDocumentToLibrary(Document::Pointer document);
    void documentsDraggedAndDropped(QHash<Document::Pointer, Document::Pointer> sourceToDestMap,
                                    Filter *filter);
    void anotherCustomDocumentsViewOpened(Group *openedGroup);

private:
    Data m_data;
    bool m_active = false;
    bool m_savedReadOnlyMode = false;
    DocumentsView::ViewMode m_savedViewMode = DocumentsView::Uninitialized;
    QAbstractItemModel *m_savedSourceModel = nullptr;
    // The collection may be removed while the view is open.
    QPointer<Filter> m_savedSelectedFilter;
    TemporaryDataStore *m_temporaryStore = nullptr;
    CitationsDocumentsModel *m_documentsModel = nullptr;
    QList<QMetaObject::Connection> m_openConnections;
};

// Fills the details pane's action panel of a list of documents that are not
// in the library: how many of the selected documents still need saving and
// the button that saves them (hidden once none does).
void fillDocumentActionPanel(DocumentSimpleActionPanel *panel, int selectedCount,
                             int notInLibraryCount, bool allHaveFiles, bool noneHaveFiles);
