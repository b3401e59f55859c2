#include "WebDialog.h"

#include <QVBoxLayout>

#include "ui/WebView.h"

WebDialog::WebDialog(WebView *view, QWidget *parent)
    : QDialog(parent)
    , m_webView(view)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WebDialog::setWebViewFixedSize(const QSize &size)
{
    m_webView->setFixedSize(size);
}

int WebDialog::exec()
{
    // With a fixed size the page has nothing to report before the dialog
    // shows; it is run at once.
    return QDialog::exec();
}

#include "moc_WebDialog.cpp"
