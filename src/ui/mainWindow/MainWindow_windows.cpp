/*
 * Passes its arguments to MainWindow and adds no behaviour of its own.
 */
#include "ui/mainWindow/MainWindow_windows.h"

MainWindow_windows::MainWindow_windows(const WidgetFactory *factory, QWidget *parent)
    : MainWindow(factory, parent)
{ }

MainWindow_windows::~MainWindow_windows() = default;

#include "moc_MainWindow_windows.cpp"
