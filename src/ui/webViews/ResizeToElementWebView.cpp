#include "ui/webViews/ResizeToElementWebView.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QTimer>
#include <QWebEngineView>
#include <QWheelEvent>

ResizeToElementWebView::ResizeToElementWebView(QWebEngineView *view)
    : QWebEnginePage(view)
    , m_view(view)
{
    if (m_view) {
        m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_view->setPage(this);
    }
    connect(this, &QWebEnginePage::contentsSizeChanged, this,
            [this](const QSizeF &size) { contentsSizeChanged(size); });
    // After construction, when the subclass's part exists.
    QTimer::singleShot(0, this, [this] { loadContents(); });
}

ResizeToElementWebView::~ResizeToElementWebView() = default;

QSize ResizeToElementWebView::sizeHint() const
{
    return m_contentsSize.toSize();
}

void ResizeToElementWebView::resizeToElement()
{
    m_contentsSize = QWebEnginePage::contentsSize();
    if (m_view)
        m_view->updateGeometry();
}

void ResizeToElementWebView::contentsSizeChanged(const QSizeF &size)
{
    m_contentsSize = size;
    if (m_view)
        m_view->updateGeometry();
    emit sizeChanged();
}

void ResizeToElementWebView::copy()
{
    triggerAction(QWebEnginePage::Copy);
}

QMenu *ResizeToElementWebView::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return nullptr;
    const QAction *reload = action(QWebEnginePage::Reload);
    for (QAction *entry : menu->actions())
        entry->setVisible(entry == reload);
    return menu;
}

void ResizeToElementWebView::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void ResizeToElementWebView::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void ResizeToElementWebView::dropEvent(QDropEvent *event)
{
    event->ignore();
}

#include "moc_ResizeToElementWebView.cpp"
