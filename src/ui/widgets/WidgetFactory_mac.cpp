#include "ui/widgets/WidgetFactory_mac.h"

#include <QApplication>

#include "libCorvanta/MacStyle.h"
#include "ui/mainWindow/MainWindow_mac.h"
#include "ui/chrome/SearchField_mac.h"

WidgetFactory_mac::WidgetFactory_mac()
{
    QApplication::setStyle(new Corvanta::MacStyle);
}

SearchField *WidgetFactory_mac::createSearchField(QWidget *parent) const
{
    return new SearchField_mac(parent);
}

MainWindow *WidgetFactory_mac::newMainWindow() const
{
    return new MainWindow_mac(this, nullptr);
}
