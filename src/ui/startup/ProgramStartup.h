#pragma once

class ImportExportManager;
class QThreadPool;
class QWidget;

// The steps of the program's start that are worth reaching from tests: the
// program's main calls them in its order.
class ProgramStartup
{
public:
    // Lets the values that cross threads travel through queued connections
    // and QVariant, under the names the connections use.
    static void registerMetaTypes();
    // Background jobs wait on each other; one thread would deadlock them.
    static void ensureMinimumThreads(QThreadPool *pool);
    // Copies the settings of the program's former identity once, and
    // synchronises the current settings either way.
    static void importLegacyPreferences();
    // The last descendant of the application whose class name contains
    // "SharedTimerQt", deleted before the application object goes.
    static void deleteSharedTimer();
    // The program's main window from the platform's widget factory, with
    // the wizard's import handler when the wizard ran: the start-up
    // manager's window maker.
    static QWidget *makeMainWindow(ImportExportManager *importExportHandler);
};
