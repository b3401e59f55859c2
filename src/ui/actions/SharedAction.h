#pragma once

#include <QHash>
#include <QPair>
#include <QSet>

#include "localData/ActionEventLogger.h"

// One logical command shown in several places: every place (a menu, a tool
// bar) gets its own proxy action that follows the master, and whose use is
// recorded naming the place it came from.
class SharedAction : public ActionEventLogger
{
    Q_OBJECT

public:
    explicit SharedAction(QObject *parent = nullptr);
    SharedAction(const QString &text, QObject *parent);
    SharedAction(const QIcon &icon, const QString &text, QObject *parent);
    ~SharedAction() override;

    // The widget's proxy, made on the first request.
    QAction *actionForWidget(QObject *widget);

    // Properties of a proxy that keep the proxy's own value.
    void setOverride(QAction *proxy, const QString &propertyName, bool enabled);
    bool override(QAction *proxy, const QString &propertyName) const;

    virtual void setVisibleInWidget(QObject *widget, bool visible);

protected:
    virtual QAction *createProxyAction(QObject *widget);
    virtual void cloneToProxy(QAction *proxy);
    virtual void connectProxyAction(QAction *proxy);

private slots:
    void proxyHovered();
    void proxyTriggered(bool checked);
    void proxyToggled(bool checked);
    void updateProxyActions();

private:
    void init();

    QHash<QObject *, QAction *> m_proxies;
    QSet<QPair<QAction *, QString>> m_overrides;
};
