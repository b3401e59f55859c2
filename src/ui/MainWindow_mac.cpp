/*
 * Hands the factory and parent to MainWindow and adds no behaviour.
 */
#include "ui/MainWindow_mac.h"

MainWindow_mac::MainWindow_mac(const WidgetFactory *factory, QWidget *parent)
    : MainWindow(factory, parent)
{ }

MainWindow_mac::~MainWindow_mac() = default;

#include "moc_MainWindow_mac.cpp"
