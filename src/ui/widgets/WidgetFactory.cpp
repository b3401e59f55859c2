#include "ui/widgets/WidgetFactory.h"

#include <QCoreApplication>
#include <QKeySequence>

#include "data/ServiceScheduler.h"
#include "importExport/BibtexSyncService.h"
#include "importExport/ImportExportManager.h"
#include "libCorvanta/WidgetInspector.h"
#include "shared/system/Platform.h"
#include "ui/chrome/MainToolBar.h"
#include "ui/mainWindow/MainWindow.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/widgets/WidgetFactory_mac.h"
#include "ui/widgets/WidgetFactory_windows.h"
#include "ui/dialogs/ImportExportDialogProvider.h"

WidgetFactory::WidgetFactory() = default;

WidgetFactory::~WidgetFactory() = default;

SearchField *WidgetFactory::createSearchField(QWidget *parent) const
{
    return new SearchField_qt(parent);
}

MainToolBarBase *WidgetFactory::createMainToolBar(QMenu *layoutMenu, SearchField *searchField,
                                                 QMainWindow *window) const
{
    return new MainToolBar(layoutMenu, searchField, window);
}

MainWindow *WidgetFactory::newMainWindow() const
{
    return new MainWindow(this, nullptr);
}

WidgetFactory *WidgetFactory::instance()
{
    // Chosen once: a later change of the styling has no effect, and the
    // macOS style is installed only once.
    static WidgetFactory *const factory = []() -> WidgetFactory * {
        switch (Platform::stylingOperatingSystem()) {
        case Platform::Mac:
            return new WidgetFactory_mac;
        case Platform::Windows:
            return new WidgetFactory_windows;
        default:
            return new WidgetFactory;
        }
    }();
    return factory;
}

MainWindow *WidgetFactory::createMainWindow(ImportExportDialogProvider *provider) const
{
    if (!provider) {
        auto *manager = new ImportExportManager(QCoreApplication::instance());
        provider = new ImportExportDialogProvider(manager, QCoreApplication::instance());
    }
    MainWindow *window = newMainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->setImportExportDialogProvider(provider);

    auto *scheduler = new ServiceScheduler;
    scheduler->setDataStore(window->dataStore());
    if (scheduler->services().isEmpty()) {
        auto *service = new BibtexSyncService;
        scheduler->addService(service);
        // The service's thread already runs, but nothing has reached the
        // service there yet: what its settings change is handed to that
        // thread by setEnabled's ordered emit.
        service->readSettings();
    }
    scheduler->start();
    window->setServiceScheduler(scheduler);

    WidgetInspector::registerGlobalShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_I), window);
    return window;
}
