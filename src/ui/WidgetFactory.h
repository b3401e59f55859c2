#pragma once

class ImportExportDialogProvider;
class MainWindow;
class SearchField;
class QWidget;

// Creates the widgets whose class follows the platform the interface is
// styled for: the main window and the search field. One factory per process,
// chosen at its first use; what it creates belongs to the caller.
class WidgetFactory
{
public:
    WidgetFactory();
    virtual ~WidgetFactory();

    virtual SearchField *createSearchField(QWidget *parent) const;

    static WidgetFactory *instance();

private:
    WidgetFactory(const WidgetFactory &) = delete;
    WidgetFactory &operator=(const WidgetFactory &) = delete;
};
