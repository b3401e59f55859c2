#pragma once

#include <functional>

#include "pdfViewer/PdfWidget.h"
#include "ui/menus/ViewerPageNavigation.h"

// The Go menu's page commands on the PDF widget of the current viewer tab.
class PdfWidgetPageNavigation : public ViewerPageNavigation
{
public:
    using CurrentWidget = std::function<PdfWidget *()>;

    explicit PdfWidgetPageNavigation(CurrentWidget currentWidget)
        : m_currentWidget(std::move(currentWidget))
    { }

    bool hasWidget() const { return m_currentWidget() != nullptr; }

    void goToPage(NavigationAction action) override
    {
        // The two enumerations share their values.
        if (PdfWidget *widget = m_currentWidget())
            widget->goToPage(PdfWidget::NavigationAction(action));
    }

    void showGoToPageDialog() override
    {
        if (PdfWidget *widget = m_currentWidget())
            widget->showGoToPageDialog();
    }

private:
    CurrentWidget m_currentWidget;
};
