#include "ui/webViews/AdjustWebViewToContents.h"

#include <QSizeF>

#include "ui/webViews/WebView.h"

AdjustWebViewToContents::AdjustWebViewToContents(WebView *view, QObject *parent)
    : QObject(parent)
{
    attach(view);
}

void AdjustWebViewToContents::attach(WebView *view)
{
    detach();
    if (!view)
        return;
    m_view = view;
    m_height = -1;
    m_width = -1;
    connect(view, &QWebEngineView::loadFinished, this,
            &AdjustWebViewToContents::prepareResizeToContents);
}

void AdjustWebViewToContents::detach()
{
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = nullptr;
}

void AdjustWebViewToContents::prepareResizeToContents(bool)
{
    if (!m_view)
        return;
    m_view->setPreferredSize(m_view->page()->contentsSize());
    // The answers may come after a detach or a later load: each is checked
    // against the view still attached.
    const QPointer<WebView> view = m_view;
    const QPointer<AdjustWebViewToContents> self = this;
    const auto measure = [self, view](const QString &script, int AdjustWebViewToContents::*value) {
        view->page()->runJavaScript(script, [self, view, value](const QVariant &result) {
            if (!self || !view || self->m_view != view)
                return;
            (*self).*value = result.toInt();
            self->measured();
        });
    };
    measure(QStringLiteral("document.body.clientHeight;"), &AdjustWebViewToContents::m_height);
    measure(QStringLiteral("document.body.clientWidth;"), &AdjustWebViewToContents::m_width);
}

void AdjustWebViewToContents::measured()
{
    if (m_height != -1 && m_width != -1)
        resizeToContents();
}

void AdjustWebViewToContents::resizeToContents()
{
    if (!m_view || m_height == -1 || m_width == -1)
        return;
    m_view->setPreferredSize(QSizeF(m_width, m_height));
    emit sizeAdjusted();
}

#include "moc_AdjustWebViewToContents.cpp"
