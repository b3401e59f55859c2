#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Opens web links for menus, dialogs and panels: links to the service's web
// site get a tracking item naming where they were opened from, and the
// program's own links ask for the form or command they name.
class LinkHandler : public QObject
{
    Q_OBJECT

public:
    // The key names are sent in the tracking item.
    enum Actions {
        UnknownAction = 0,
        OptionsDialogAction = 1,
        ToolsMenuAction = 2,
        HelpMenuAction = 3,
        UpsellAction = 4,
        WizardAction = 5,
        SharedGroupPremiumAction = 6,
        GroupProfileLink = 7,
        ErrorDialogAction = 8,
        RestoreResetDialog = 9,
        WebKitLink = 10,
        LibraryNotification = 11,
        SyncNotification = 12,
        OnBoardingDialogAction = 13,
        CorvantaCiteAction = 14
    };
    Q_ENUM(Actions)

    explicit LinkHandler(QObject *parent = nullptr);
    ~LinkHandler() override;

    // The URL with the query item "dorazer" appended: the version, the
    // platform and the action's name (and the upsell type for UpsellAction).
    static QUrl addTracking(const QUrl &url, Actions action);
    // Opens the URL outside the program, tracked when it leads to the
    // service's web site; true when the desktop took it.
    static bool openUrl(const QUrl &url, Actions action);
    static void setUpsellType(const QString &upsellType);

public slots:
    // A "corvanta" link asks for what its host names; a web or mail link is
    // opened as it is.
    void openLink(const QUrl &link, LinkHandler::Actions action);

signals:
    void showLoginForm(LinkHandler::Actions action);
    void showSignupForm(QString referrer);
    void showProxySettings();
    void undo();

private:
    static QString m_upsellType;
};
