#pragma once

class ImportExportDialogProvider;
class MainToolBarBase;
class MainWindow;
class SearchField;
class QMainWindow;
class QMenu;
class QWidget;

// Creates the widgets whose class follows the platform the interface is
// styled for: the main window, its tool bar and the search field. One factory per process,
// chosen at its first use; what it creates belongs to the caller.
class WidgetFactory
{
public:
    WidgetFactory();
    virtual ~WidgetFactory();

    virtual SearchField *createSearchField(QWidget *parent) const;
    // The window's main tool bar around the search field, added to the
    // window, with its layout choices in the given menu.
    virtual MainToolBarBase *createMainToolBar(QMenu *layoutMenu, SearchField *searchField,
                                               QMainWindow *window) const;
    // A window of the platform's class, not yet given what
    // createMainWindow gives it.
    virtual MainWindow *newMainWindow() const;

    static WidgetFactory *instance();

    // The finished window, deleted when closed, with its own scheduler and
    // BibTeX sync service. Without a provider, a manager and a provider are
    // made under the application object.
    MainWindow *createMainWindow(ImportExportDialogProvider *provider) const;

private:
    WidgetFactory(const WidgetFactory &) = delete;
    WidgetFactory &operator=(const WidgetFactory &) = delete;
};
