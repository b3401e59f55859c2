#include "ui/webViews/QJMigrationDialog.h"

#include <QWebEngineSettings>

#include "ui/webViews/JSQJMigration.h"
#include "ui/webViews/WebViewQJMigration.h"

QJMigrationDialog::QJMigrationDialog(const QSharedPointer<SettingStore> &store, QWidget *parent)
    : WebDialog(new WebViewQJMigration(store, parent), nullptr)
{
    m_webView = static_cast<WebViewQJMigration *>(webView());
    setWindowTitle(tr("Authenticate Account"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_webView->js()->setOpenLinksInternallyByDefault(false);
    connect(m_webView, &WebViewDialog::closeSignal, this, &QWidget::close, Qt::QueuedConnection);
    connect(m_webView, &WebViewDialog::resizeRequested, this, &QJMigrationDialog::resizeRequested,
            Qt::QueuedConnection);
    setWebViewFixedSize(QSize(560, 450));
}

void QJMigrationDialog::resizeRequested(const QSize &size)
{
    setFixedSize(size);
}

void QJMigrationDialog::closeEvent(QCloseEvent *event)
{
    m_webView->close();
    WebDialog::closeEvent(event);
}

void QJMigrationDialog::showEvent(QShowEvent *event)
{
    WebDialog::showEvent(event);
    m_webView->settings()->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, false);
    m_webView->loadMigrate();
}

#include "moc_QJMigrationDialog.cpp"
