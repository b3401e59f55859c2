#pragma once

#include "ui/webViews/WebDialog.h"

#include <QSharedPointer>

class SettingStore;
class WebViewQJMigration;

// The dialog in which the user re-authenticates the account on the
// service's page; the page is loaded afresh each time the dialog shows.
class QJMigrationDialog : public WebDialog
{
    Q_OBJECT

public:
    QJMigrationDialog(const QSharedPointer<SettingStore> &store, QWidget *parent = nullptr);

    WebViewQJMigration *migrationView() const { return m_webView; }

public slots:
    void resizeRequested(const QSize &size);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    WebViewQJMigration *m_webView;
};
