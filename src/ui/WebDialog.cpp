#include "ui/WebDialog.h"

#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/WebView.h"

WebDialog::WebDialog(QWidget *parent)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
    , m_webView(new WebView(this))
    , m_buttonBox(new QDialogButtonBox(this))
{
    m_layout->addWidget(m_webView);
    m_layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPushButton *WebDialog::button(QDialogButtonBox::StandardButton which) const
{
    return m_buttonBox->button(which);
}

void WebDialog::load(const QUrl &url)
{
    m_webView->load(url);
}

void WebDialog::setButtons(QDialogButtonBox::StandardButtons buttons)
{
    m_buttonBox->setStandardButtons(buttons);
}

void WebDialog::setWebViewFixedSize(const QSize &size)
{
    m_webView->setFixedSize(size);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

#include "moc_WebDialog.cpp"
