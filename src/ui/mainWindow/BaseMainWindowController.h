#pragma once

#include <QObject>
#include <QString>

// The narrow interface through which links and other parts of the program
// steer the main window: collections, groups, folders, documents, tabs, the
// details pane, raising the window and citation styles.
class BaseMainWindowController : public QObject
{
    Q_OBJECT

public:
    explicit BaseMainWindowController(QObject *parent = nullptr);
    ~BaseMainWindowController() override;

    virtual bool isDocumentPropertiesPaneVisible() const = 0;

public slots:
    virtual void showDocumentView() = 0;
    virtual void setDocumentPropertiesPaneVisibility(bool visible) = 0;
    virtual void selectMetadataTab() = 0;
    virtual void selectTagsAndNotesTab();
    virtual void selectFolderById(const QString &folderRemoteUuid);
    virtual void useStyleId(const QString &styleId);
    virtual void raiseWindow();
    virtual void selectGroupById(const QString &groupIdString, const QString &tabName) = 0;
    virtual void selectDocumentById(const QString &id, const QString &groupId,
                                    const QString &fileToOpen) = 0;
    virtual bool selectFilterBySlug(const QString &slug) = 0;
    virtual void selectFilterByName(const QString &filterName) = 0;
    virtual void selectDocumentRow(int row) = 0;
    virtual void selectMainTab(int index) = 0;
    virtual int currentDocumentsCount() const = 0;
    virtual bool isWidgetVisible(const QString &name) const = 0;
};
