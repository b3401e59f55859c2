#include "ui/MainWindow.h"

#include <QTimer>

#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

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

void MainWindow::handleLink(const QString &link)
{
    // The program's link routing is not wired to the window yet; the link
    // is recorded so that it is not lost without a trace.
    LOG << "Link handed to the main window:" << link;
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
