#include "ui/webViews/WebDialog.h"

#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QtDebug>

#include "ui/webViews/AdjustWebViewToContents.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/webViews/WebView.h"
#include "ui/webViews/WebViewDialog.h"

WebDialog::WebDialog(QWidget *parent)
    : QDialog(parent)
{
    setUp(new WebViewDialog(this));
}

WebDialog::WebDialog(WebView *view, QWidget *parent)
    : QDialog(parent)
{
    setUp(view);
}

void WebDialog::setUp(WebView *view)
{
    m_webView = view;
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    if (auto *dialogView = qobject_cast<WebViewDialog *>(view)) {
        connect(dialogView, &WebViewDialog::closeSignal, this, &QWidget::close);
        connect(dialogView, &WebViewDialog::resizeRequested, this, &WebDialog::resizeRequested);
    }
    m_sizeAdjuster = new AdjustWebViewToContents(view, this);
    connect(m_sizeAdjuster, &AdjustWebViewToContents::sizeAdjusted, this, &WebDialog::webSizeAdjusted);
    connect(view, &WebView::loadFinished, this, [this] { setFocus(Qt::OtherFocusReason); });
    connect(view, &WebView::loadStarted, this, [this] { m_pageRequested = true; });
    m_layout->addWidget(view);

    m_buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttonBox->setCenterButtons(false);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept, Qt::QueuedConnection);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject, Qt::QueuedConnection);

    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    QPalette palette = m_separator->palette();
    palette.setColor(QPalette::WindowText, QColor(210, 210, 210));
    m_separator->setPalette(palette);
    m_layout->addWidget(m_separator);

    m_buttonRow = new QHBoxLayout;
    const int left = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const int top = style()->pixelMetric(QStyle::PM_LayoutTopMargin);
    const int right = style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    const int bottom = style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
    m_buttonRow->setContentsMargins(left, top, right, bottom);
    m_buttonRow->addWidget(m_buttonBox);
    setLayout(m_layout);

    // The row joins the layout once there is a button to show.
    m_separator->hide();
    m_buttonBox->hide();
}

QPushButton *WebDialog::button(QDialogButtonBox::StandardButton which) const
{
    return m_buttonBox->button(which);
}

void WebDialog::load(const QUrl &url)
{
    m_pageRequested = true;
    m_webView->load(url);
}

void WebDialog::loadAndResizeToContents(const QUrl &url)
{
    if (url.scheme() != QLatin1String("file")) {
        qWarning() << "loadAndResizeToContents() may only be used with file:// URLs";
        return;
    }
    m_pageRequested = true;
    m_webView->load(url);
    m_webView->page()->settings()->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, false);
    adjustSize();
}

void WebDialog::setButtons(QDialogButtonBox::StandardButtons buttons)
{
    m_buttonBox->setStandardButtons(buttons);
    setButtonsVisible(buttons != QDialogButtonBox::NoButton);
}

void WebDialog::setButtonsVisible(bool visible)
{
    if (visible == m_buttonsVisible)
        return;
    m_buttonsVisible = visible;
    if (visible) {
        m_layout->addLayout(m_buttonRow);
        m_separator->show();
        m_buttonBox->show();
    } else {
        m_layout->removeItem(m_buttonRow);
        m_separator->hide();
        m_buttonBox->hide();
    }
}

void WebDialog::setWebViewFixedSize(const QSize &size)
{
    m_sizeAdjuster->detach();
    m_webView->setFixedSize(size);
    fixSize();
}

void WebDialog::setCallerJS(JSGeneral *caller)
{
    m_webView->setCallerJS(caller);
}

int WebDialog::exec()
{
    // Nothing to measure before a page is asked for.
    if (!m_fixedSize && m_pageRequested) {
        // Input is held back until the page has reported its size (or asked
        // for one); a load that fails is measured too, and the view ends a
        // load that hangs.
        QEventLoop loop;
        m_sizeWait = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return QDialog::exec();
}

void WebDialog::resizeRequested(const QSize &size)
{
    // The size the page asks for wins over its measure, then and later.
    m_sizeAdjuster->detach();
    m_layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    m_fixedSize = true;
    setFixedSize(size);
    if (m_sizeWait)
        m_sizeWait->quit();
}

void WebDialog::webSizeAdjusted()
{
    fixSize();
    if (m_sizeWait)
        m_sizeWait->quit();
}

void WebDialog::fixSize()
{
    if (m_fixedSize)
        return;
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_fixedSize = true;
}

#include "moc_WebDialog.cpp"
