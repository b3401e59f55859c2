#include "ui/WidgetFactory.h"

#include "shared/system/Platform.h"
#include "ui/SearchField_qt.h"
#include "ui/WidgetFactory_mac.h"
#include "ui/WidgetFactory_windows.h"

WidgetFactory::WidgetFactory() = default;

WidgetFactory::~WidgetFactory() = default;

SearchField *WidgetFactory::createSearchField(QWidget *parent) const
{
    return new SearchField_qt(parent);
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
