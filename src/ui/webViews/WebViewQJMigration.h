#pragma once

#include "ui/webViews/WebViewDialog.h"

#include <QSharedPointer>

class JSQJMigration;
class SettingStore;

// The view of the account service's re-authentication page.
class WebViewQJMigration : public WebViewDialog
{
    Q_OBJECT

public:
    WebViewQJMigration(const QSharedPointer<SettingStore> &store, QWidget *parent = nullptr);

    JSQJMigration *js() const { return m_js; }
    // Loads "/migrate/" from the account's web host with the client's
    // credentials, which go to that host only.
    void loadMigrate();

private:
    JSQJMigration *m_js;
};
