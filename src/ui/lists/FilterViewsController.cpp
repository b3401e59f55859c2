/*
 * Turns the views of a filter into tabs and supplies the widget for a tab on request. m_views is
 * the list that tab indexes refer to, so it is replaced before viewsChanged() has the tabs
 * rebuilt. A new filter and a filter whose views change both go through setViews(), while a
 * changed unread count takes a lighter path that renews titles alone. Count placeholders in titles
 * are filled in from m_filter at the moment a title is asked for.
 */
#include "ui/lists/FilterViewsController.h"

#include <QStackedWidget>
#include <QTabBar>

#include "data/MyPublicationsFilter.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/webViews/MyPublicationsInfoDialog.h"

FilterViewsController::FilterViewsController(QTabBar *tabBar, QStackedWidget *stack,
                                             QWidget *documentsWidget,
                                             DetailsNotesPane *detailsPane, const Account &account,
                                             QObject *parent)
    : ViewsControllerBase(tabBar, stack, account, parent)
    , m_documentsWidget(documentsWidget)
    , m_detailsPane(detailsPane)
{
    auto *dragDrop = new MyPublicationsDragDropDialog(m_stack);
    auto *info = new MyPublicationsInfoDialog(m_stack);
    // The container becomes the page in the stack; the drop page is later reached through it.
    m_myPublicationsDialog = new MyPublicationsContainerDialog(dragDrop, info, m_stack);
    m_stack->addWidget(m_myPublicationsDialog);
}

void FilterViewsController::setFilter(Filter *filter)
{
    Filter *withViews = filter;
    while (withViews && withViews->views().isEmpty())
        withViews = withViews->parentFilter();
    // Compared after the walk up the tree: two sub-collections without views under the same parent
    // both lead to that parent, so moving between them leaves the tabs alone.
    if (withViews == m_filter)
        return;

    // Without this, changes in a filter that is no longer shown would go on rebuilding the tabs.
    if (m_filter)
        disconnect(m_filter, nullptr, this, nullptr);
    if (withViews) {
        // Queued calls run later from the event loop, and one already posted can still arrive
        // after a disconnect. The slots therefore go by m_filter, which may be null or another
        // filter by then, and not by the sender.
        connect(withViews, &Filter::viewsChanged, this, &FilterViewsController::filterViewsChanged,
                Qt::QueuedConnection);
        connect(withViews, &Filter::countChanged, this,
                &FilterViewsController::filterUnreadCountChanged, Qt::QueuedConnection);
        // Not queued: within one thread the slot runs at once, so m_filter is cleared before any
        // pending queued call could use the deleted filter.
        connect(withViews, &QObject::destroyed, this, &FilterViewsController::filterRemoved);
    }
    // No real count is -1, so the first count signal of the new filter gets past the comparison in
    // filterUnreadCountChanged().
    m_lastUnreadCount = -1;
    m_filter = withViews;
    if (m_filter) {
        setViews(m_filter->views(), false);
    } else {
        m_views = {Filter::View(Filter::View::DocumentList, tr("Documents"), QUrl())};
        viewsChanged();
    }
}

void FilterViewsController::setViews(const QList<Filter::View> &views, bool keepCurrentTab)
{
    // The rebuild keeps the tab index either way.
    Q_UNUSED(keepCurrentTab)
    m_views = views;
    viewsChanged();
}

void FilterViewsController::selectView(Filter::View::ContentType type)
{
    // The loop does not stop at a match: of several views of this type the last becomes current,
    // and with none the current tab stays.
    for (int i = 0; i < m_views.size(); ++i) {
        if (m_views.at(i).m_contentType == type)
            m_tabBar->setCurrentIndex(i);
    }
}

int FilterViewsController::viewCount() const
{
    return m_views.size();
}

QString FilterViewsController::titleForView(int index) const
{
    if (index < 0 || index >= m_views.size())
        return QString();
    return escapeTitle(m_views.at(index));
}

bool FilterViewsController::isWebView(int index) const
{
    return viewType(index) == Filter::View::WebPage;
}

Filter::View::ContentType FilterViewsController::viewType(int index) const
{
    // An index out of range gives -1, which matches no real type, so isWebView() answers false for
    // it.
    if (index < 0 || index >= m_views.size())
        return Filter::View::ContentType(-1);
    return Filter::View::ContentType(m_views.at(index).m_contentType);
}

QWidget *FilterViewsController::prepareTab(int index)
{
    if (index < 0 || index >= m_views.size())
        return nullptr;
    const Filter::View &view = m_views.at(index);
    // Done before the type is looked at, so the details pane follows the tab even when no widget
    // is returned.
    if (m_detailsPane)
        m_detailsPane->setViews(view.m_detailViews);
    switch (view.m_contentType) {
    case Filter::View::WebPage:
        return prepareWebTab(index, view);
    case Filter::View::DocumentList:
        return m_documentsWidget;
    // This value comes from another class than the cases above: m_contentType holds types defined
    // outside Filter::View too.
    case MyPublicationsFilter::EmptyPageContent:
        // Handed over each time the tab is prepared, so a handler replaced in the meantime takes
        // effect then.
        m_myPublicationsDialog->dragDropDialog()->setDropHandler(m_dropHandler);
        m_myPublicationsDialog->showDragDropPage();
        return m_myPublicationsDialog;
    default:
        return nullptr;
    }
}

void FilterViewsController::webViewIsOffline(int index)
{
    // The views of the library carry no offline alternative: a failing page
    // keeps its error page.
    Q_UNUSED(index)
}

// Fills in the placeholders of document list titles; other titles pass unchanged. %u becomes the
// unread count and %t the total, in brackets, or nothing when zero: "Docs %u" gives "Docs (3)" for
// 3 unread. %% gives one percent sign, an unknown pair such as %x disappears, and a single % at
// the end stays.
QString FilterViewsController::escapeTitle(const Filter::View &view) const
{
    if (view.m_contentType != Filter::View::DocumentList)
        return view.m_title;
    const auto counted
            = [](int count) { return count ? QStringLiteral("(%1)").arg(count) : QString(); };
    const QString &title = view.m_title;
    QString escaped;
    for (int i = 0; i < title.size(); ++i) {
        if (title.at(i) != QLatin1Char('%') || i + 1 >= title.size()) {
            escaped.append(title.at(i));
            continue;
        }
        const QChar next = title.at(++i);
        if (next == QLatin1Char('u'))
            escaped.append(counted(m_filter ? m_filter->unreadCount() : 0));
        else if (next == QLatin1Char('t'))
            escaped.append(counted(m_filter ? m_filter->count() : 0));
        else if (next == QLatin1Char('%'))
            escaped.append(QLatin1Char('%'));
    }
    return escaped;
}

void FilterViewsController::filterViewsChanged()
{
    if (m_filter)
        setViews(m_filter->views(), true);
}

void FilterViewsController::filterUnreadCountChanged()
{
    if (!m_filter || m_filter->unreadCount() == m_lastUnreadCount)
        return;
    m_lastUnreadCount = m_filter->unreadCount();
    for (int i = 0; i < m_views.size(); ++i) {
        if (m_views.at(i).m_contentType == Filter::View::DocumentList)
            updateTitle(i);
    }
}

void FilterViewsController::filterRemoved(QObject *object)
{
    // A filter given up earlier must not clear the current one. Only the addresses are compared,
    // as the object is already being destroyed.
    if (object == m_filter)
        m_filter = nullptr;
}

#include "moc_FilterViewsController.cpp"
