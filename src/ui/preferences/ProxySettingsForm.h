#pragma once

#include <QSharedPointer>
#include <QString>

#include "network/ConnectionTester.h"
#include "network/NetworkAccess.h"
#include "data/Notification.h"
#include "ui/preferences/AbstractPreferencesWidget.h"

class ExternalLinkHandler;
class UpdateTimer;

namespace Ui {
class ProxySettingsFormClass;
}

// The "Connection" page: no proxy, an HTTP or a SOCKS 5 proxy. While the user
// edits, a connection test runs in the background after a short pause and
// its outcome shows under the fields; saving writes the settings and applies
// them at once as the application's proxy.
class ProxySettingsForm : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    explicit ProxySettingsForm(QWidget *parent = nullptr);
    ~ProxySettingsForm() override;

    bool isChanged() const override { return m_changed; }
    QString label() const override;

    // A proxy type without a server.
    bool isInvalid() const;
    // The use-system switch differs from what this run started with.
    bool restartRequired() const;
    // The next form reads the start-up state again, as the first form of a
    // process does (for tests that start a "process" of their own).
    static void forgetStartupState();
    int defaultPort(NetworkAccess::ProxyType type) const;
    ConnectionTester::ProxySettings currentProxySettings() const;
    void setAccountEmail(const QString &email);

    static void setApplicationProxy();

public slots:
    void loadSettings() override;
    bool saveSettings() override;

private slots:
    void inputChanged();
    void proxyTypeChanged();
    void setUseSystemSettings(bool on);
    void startSettingsTest();
    void settingsTestFinished(const ConnectionTester::TestResult &result);

private:
    void showConnectionMessage(const Notification::Pointer &notification);
    void dismissConnectionMessage();
    void setProxyFieldsEnabled(bool enabled);

    Ui::ProxySettingsFormClass *m_ui;
    NetworkAccess::ProxyType m_proxyType = NetworkAccess::NoProxy;
    bool m_changed = false;
    ConnectionTester *m_connectionTester;
    QSharedPointer<ExternalLinkHandler> m_linkHandler;
    UpdateTimer *m_testTimer;
    QString m_accountEmail;
    // The test's outcome under the fields and where its links go.

    // Whether this run started with the platform network library; read once
    // per process, never changed by later edits.
    static Qt::CheckState m_originalUseSystemSettingsState;
};
