#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

#include "ui/preferences/AbstractPreferencesWidget.h"

class QTimer;
class Ui_ZoteroApiConfiguration;
class ZoteroAuthenticator;

// The "Zotero" page of the preferences for the Zotero web library: CONNECT
// runs the authorisation in the browser, DISCONNECT forgets the credentials
// at once, IMPORT asks for the web library to be imported and EXPORT copies
// the library to the Zotero account behind a modal progress dialog.
class ZoteroApiConfiguration : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    // Starts one export and hands back its notifier (progressRange(int, int),
    // progressValue(int), error(QString), success(QString), done()); null when
    // no export could start.
    using ExportStarter = std::function<QObject *()>;
    // Asks for a folder, starting at the given one; empty when none was chosen.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;

    explicit ZoteroApiConfiguration(QWidget *parent = nullptr);
    ~ZoteroApiConfiguration() override;

    bool isChanged() const override;
    QString label() const override;

    void receivedOAuth1Callback(const QString &url);
    void showWarningMessage(const QString &text);
    void hideWarningMessage();

    static void writeZoteroApiSyncEnabled(bool enabled);
    // Replaces how an export starts; an empty starter restores the default.
    static void setExportStarter(const ExportStarter &starter);
    // Replaces the folder dialog; an empty chooser restores the default.
    static void setFolderChooser(const FolderChooser &chooser);
    // How long CONNECT waits for the Zotero web site before it gives up.
    static void setConnectTimeout(int milliseconds);

public slots:
    void loadSettings() override;
    bool saveSettings() override;
    void onConnectDisconnectPressed();
    void authorizationFailed();
    void onAuthorizeWithBrowser(const QUrl &url);
    void onExport();
    void onReportExportError(const QString &err);
    void onExportSuccess(const QString &text);
    void onConfigureUi();
    void configureAuth();
    void chooseLinkedFolder();

private slots:
    void connectTimedOut();

signals:
    void importRequested();

private:
    Ui_ZoteroApiConfiguration *m_ui;
    QPointer<ZoteroAuthenticator> m_authenticator;
    QTimer *m_connectTimer;
};
