/*
 * Takes over the import dialog provider and the service scheduler and passes them the window's
 * model, stores and fetcher.
 */
#include "ui/mainWindow/MainWindow.h"

#include "citationFormat/CitationsDocumentsModel.h"
#include "citationFormat/CslStyles.h"
#include "data/ServiceScheduler.h"
#include "importExport/ImportExportManager.h"
#include "importExport/MetadataFetcherImpl.h"
#include "localData/AbbreviationsStore.h"
#include "ui/dialogs/ImportExportDialogProvider.h"

void MainWindow::setImportExportDialogProvider(ImportExportDialogProvider *provider)
{
    // Drops links from an earlier hand-over of the same provider, before
    // connectImportDialogProvider makes them again.
    disconnect(provider, nullptr, this, nullptr);
    m_importExportDialogProvider = provider;
    connectImportDialogProvider();
    ImportExportManager *manager = provider->importExportManager();
    manager->setDocumentsModel(m_documentsModel);
    manager->setAbbreviationsStore(CslStyles::instance()->abbreviationsStore());
    manager->setMetadataFetcher(m_metadataFetcher.data());
    // Last, because monitoring may start at once and needs the manager fully equipped.
    setupFolderMonitoring();
    setupImportFileMenu();
}

void MainWindow::setServiceScheduler(ServiceScheduler *scheduler)
{
    m_serviceScheduler = scheduler;
    scheduler->setAbbreviationsStore(m_abbreviationsStore.data());
}
