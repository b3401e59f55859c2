#include "ui/webViews/WebViewFrame.h"

#include <QWebEngineView>

#include "shared/system/Platform.h"

WebViewFrame::WebViewFrame(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    if (Platform::stylingOperatingSystem() == Platform::Mac)
        setFrameShape(QFrame::NoFrame);
}

void WebViewFrame::setWebView(QWebEngineView *view)
{
    if (!view)
        return;
    // A QPointer forgets the view when it is destroyed.
    m_view = view;
    view->setParent(this);
    view->setGeometry(viewport()->geometry());
}

void WebViewFrame::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(viewport()->geometry());
}

#include "moc_WebViewFrame.cpp"
