/*
 * Builds two menus in one pass through the constructor. The order of the calls is the order of the
 * entries, since each call appends at the end. The private-looking split is simple: the class's
 * own helpers append to both menus, while a call made directly on one menu pointer adds an entry
 * that the other lacks. Both menus must exist beforehand, as they are used at once.
 */
#include "ui/actions/ContextMenusSetup.h"

#include <QMenu>

ContextMenusSetup::ContextMenusSetup(QMenu *documentMenu, QMenu *duplicatesMenu, QAction *openFile,
                                     QAction *openFileExternally, QAction *openContainingFolder,
                                     QAction *editDocument, QAction *renameDocumentFiles,
                                     QAction *manualMerge, QAction *notDuplicate, QMenu *markAsMenu,
                                     QAction *copyAs, QAction *exportAction,
                                     QAction *exportWithAnnotations, QAction *relatedDocuments,
                                     QAction *selectAll, QAction *removeFromFolder,
                                     QAction *deleteDocuments, QAction *deleteFromTrash,
                                     QAction *restoreDocuments, QAction *updateDetails)
    : m_documentMenu(documentMenu)
    , m_duplicatesMenu(duplicatesMenu)
{
    // The related-documents command belongs to neither menu.
    Q_UNUSED(relatedDocuments)

    m_duplicatesMenu->addAction(manualMerge);
    m_duplicatesMenu->addAction(notDuplicate);
    // Sets the two duplicates commands off from the shared entries, which start with updateDetails
    // in both menus.
    m_duplicatesMenu->addSeparator();

    addAction(updateDetails);
    addSeparator();
    addAction(openFile);
    addAction(openFileExternally);
    addAction(openContainingFolder);
    addSeparator();
    addAction(editDocument);
    addAction(renameDocumentFiles);

    // In the duplicates view merging heads the menu instead.
    m_documentMenu->addAction(manualMerge);

    // Both menus open this same submenu, so a change to its entries shows in each.
    // QMenu::addMenu() does not take ownership of it.
    addMenu(markAsMenu);
    addSeparator();
    addAction(copyAs);
    addAction(exportAction);
    addAction(exportWithAnnotations);
    addSeparator();
    addAction(selectAll);
    addSeparator();
    addAction(removeFromFolder);
    addAction(deleteDocuments);
    addAction(deleteFromTrash);
    addAction(restoreDocuments);
}

void ContextMenusSetup::addAction(QAction *action)
{
    // The one QAction object sits in both menus, so disabling or hiding it affects both places.
    // Neither menu becomes its owner.
    m_documentMenu->addAction(action);
    m_duplicatesMenu->addAction(action);
}

void ContextMenusSetup::addSeparator()
{
    // Unlike the shared actions, a separator is a new action made by each menu for itself.
    m_documentMenu->addSeparator();
    m_duplicatesMenu->addSeparator();
}

void ContextMenusSetup::addMenu(QMenu *menu)
{
    m_documentMenu->addMenu(menu);
    m_duplicatesMenu->addMenu(menu);
}
