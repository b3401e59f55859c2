#pragma once

class QAction;
class QMenu;

// Fills the document list's context menu and the duplicates view's menu at
// once, so that the commands they share stay in the same order.
class ContextMenusSetup
{
public:
    ContextMenusSetup(QMenu *documentMenu, QMenu *duplicatesMenu, QAction *openFile,
                      QAction *openFileExternally, QAction *openContainingFolder,
                      QAction *editDocument, QAction *renameDocumentFiles, QAction *manualMerge,
                      QAction *notDuplicate, QMenu *markAsMenu, QAction *copyAs,
                      QAction *exportAction, QAction *exportWithAnnotations,
                      QAction *relatedDocuments, QAction *selectAll, QAction *removeFromFolder,
                      QAction *deleteDocuments, QAction *deleteFromTrash, QAction *restoreDocuments,
                      QAction *updateDetails);

    // Each to both menus, the document menu first.
    void addAction(QAction *action);
    void addSeparator();
    void addMenu(QMenu *menu);

private:
    QMenu *m_documentMenu;
    QMenu *m_duplicatesMenu;
};
