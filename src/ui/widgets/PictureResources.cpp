/*
 * Registers the picture bundles compiled into the program with Qt's resource system, once however
 * often registerAll() is called.
 */
#include "ui/widgets/PictureResources.h"

#include <QtGlobal>

// Outside any namespace: the bundles' registration functions are global.
static void registerPictureBundles()
{
    // Each argument is the base name of a .qrc file and must match it. The explicit calls matter
    // for bundles in a static library, whose own initialisers the linker may drop.
    Q_INIT_RESOURCE(actionIcons);
    Q_INIT_RESOURCE(applicationIcons);
    Q_INIT_RESOURCE(catalogBadgeImages);
    Q_INIT_RESOURCE(collectionIcons);
    Q_INIT_RESOURCE(delegateIcons);
    Q_INIT_RESOURCE(detailsIcons);
    Q_INIT_RESOURCE(detailsPanelIcons);
    Q_INIT_RESOURCE(documentIcons);
    Q_INIT_RESOURCE(helpPagesImages);
    Q_INIT_RESOURCE(importFolderPdfsIcons);
    Q_INIT_RESOURCE(myPublicationsImages);
    Q_INIT_RESOURCE(noteEditorIcons);
    Q_INIT_RESOURCE(noteFormattingIcons);
    Q_INIT_RESOURCE(onBoardingImages);
    Q_INIT_RESOURCE(pdfViewerIcons);
    Q_INIT_RESOURCE(profileImages);
    Q_INIT_RESOURCE(searchLineEdit);
    Q_INIT_RESOURCE(splashImages);
    Q_INIT_RESOURCE(userGuideIcons);
    Q_INIT_RESOURCE(welcomeImages);
    Q_INIT_RESOURCE(windowChrome);
}

void PictureResources::registerAll()
{
    // A local static is initialised once, even when several threads arrive together; the returned
    // value only gives it something to hold.
    static const bool registered = [] {
        registerPictureBundles();
        return true;
    }();
    Q_UNUSED(registered)
}
