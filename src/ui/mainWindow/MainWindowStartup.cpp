#include "ui/mainWindow/MainWindow.h"

#include <QTimer>

#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "ui/links/MainWindowLinkHandler.h"

// The start-up manager reaches these through the meta-object, so that it
// works with any window class the widget factory makes.

void MainWindow::addDocumentsToAllDocuments(const QList<Document::Pointer> &documents)
{
    LibraryGroup *library = libraryGroup();
    if (!library || !library->allDocumentsFilter()) {
        LOG << "No library to add" << documents.size() << "documents to";
        return;
    }
    library->allDocumentsFilter()->accept(documents);
}

void MainWindow::onboardingCompleted()
{
    if (!Settings::global()->value(Settings::Feature_WelcomeAndCitationPluginDialog).toBool()) {
        attachWordPluginDialog();
        return;
    }
    // After the window has finished showing.
    QTimer::singleShot(100, this, &MainWindow::displayWelcomeAndCitationPluginDialog);
}
