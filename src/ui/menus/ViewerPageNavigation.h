#pragma once

// The page navigation of the PDF shown in a viewer tab, as the "Go" menu
// drives it.
class ViewerPageNavigation
{
public:
    // The values of the PDF widget's navigation actions.
    enum NavigationAction {
        UpAction = 0,
        DownAction = 1,
        PreviousPageAction = 2,
        NextPageAction = 3,
        FirstPageAction = 4,
        LastPageAction = 5
    };

    virtual ~ViewerPageNavigation();

    virtual void goToPage(NavigationAction action) = 0;
    virtual void showGoToPageDialog() = 0;
};
