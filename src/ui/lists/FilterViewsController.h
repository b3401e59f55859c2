#pragma once

#include <QList>

#include "ui/mainWindow/ViewsControllerBase.h"

class DetailsNotesPane;
class MyPublicationsContainerDialog;

// The views of the selected collection as tabs: the nearest collection up
// the tree that has views supplies them, and each tab hands its detail views
// to the details pane.
class FilterViewsController : public ViewsControllerBase
{
    Q_OBJECT

public:
    FilterViewsController(QTabBar *tabBar, QStackedWidget *stack, QWidget *documentsWidget,
                          DetailsNotesPane *detailsPane, const Account &account, QObject *parent);

    MyPublicationsContainerDialog *myPublicationsContainerDialog() const
    {
        return m_myPublicationsDialog;
    }
    Filter *filter() const { return m_filter; }
    QList<Filter::View> views() const { return m_views; }

    void setFilter(Filter *filter);
    void setViews(const QList<Filter::View> &views, bool keepCurrentTab);
    void selectView(Filter::View::ContentType type);

    int viewCount() const override;
    QString titleForView(int index) const override;
    bool isWebView(int index) const override;
    Filter::View::ContentType viewType(int index) const override;
    QWidget *prepareTab(int index) override;
    void webViewIsOffline(int index) override;

private slots:
    void filterViewsChanged();
    void filterUnreadCountChanged();
    void filterRemoved(QObject *object);

private:
    QString escapeTitle(const Filter::View &view) const;

    Filter *m_filter = nullptr;
    QWidget *m_documentsWidget;
    QList<Filter::View> m_views;
    int m_lastUnreadCount = 0;
    DetailsNotesPane *m_detailsPane;
    MyPublicationsContainerDialog *m_myPublicationsDialog;
};
