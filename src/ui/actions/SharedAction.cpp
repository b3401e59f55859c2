/*
 * Keeps one master action and a proxy action per widget in step. Changes of the master flow out:
 * its changed() signal runs updateProxyActions(), which copies the watched properties to each
 * proxy. Use of a proxy flows back: its signals reach the proxy slots, which update the master and
 * emit the master's own signals. Code that handles the command therefore needs to connect only to
 * the master.
 */
#include "ui/actions/SharedAction.h"

#include <QMetaProperty>

namespace {

const QString visibleProperty = QStringLiteral("visible");

} // namespace

SharedAction::SharedAction(QObject *parent)
    : ActionEventLogger(parent)
{
    init();
}

SharedAction::SharedAction(const QString &text, QObject *parent)
    : ActionEventLogger(text, parent)
{
    init();
}

SharedAction::SharedAction(const QIcon &icon, const QString &text, QObject *parent)
    : ActionEventLogger(icon, text, parent)
{
    init();
}

// The proxies are children of the master and go with it.
SharedAction::~SharedAction() = default;

void SharedAction::init()
{
    connect(this, &QAction::changed, this, &SharedAction::updateProxyActions);
}

QAction *SharedAction::actionForWidget(QObject *widget)
{
    if (!m_proxies.contains(widget)) {
        QAction *proxy = createProxyAction(widget);
        connectProxyAction(proxy);
        cloneToProxy(proxy);
        m_proxies.insert(widget, proxy);
    }
    return m_proxies.value(widget);
}

void SharedAction::setVisibleInWidget(QObject *widget, bool visible)
{
    QAction *proxy = actionForWidget(widget);
    proxy->setObjectName(objectName());
    // The override comes with the value: without it the next change of the master would copy the
    // master's visibility over this one. After hiding a proxy here, a new text on the master still
    // reaches it, but it stays hidden.
    setOverride(proxy, visibleProperty, true);
    proxy->setVisible(visible);
}

void SharedAction::setOverride(QAction *proxy, const QString &propertyName, bool enabled)
{
    if (enabled)
        m_overrides.insert(qMakePair(proxy, propertyName));
    else
        m_overrides.remove(qMakePair(proxy, propertyName));
}

bool SharedAction::override(QAction *proxy, const QString &propertyName) const
{
    return m_overrides.contains(qMakePair(proxy, propertyName));
}

QAction *SharedAction::createProxyAction(QObject *widget)
{
    auto *proxy = new QAction(this);
    proxy->setObjectName(objectName());
    // The widget's object name is handed over as the place of use; a null widget gives an empty
    // name.
    registerAction(proxy, widget ? widget->objectName() : QString(), Event::UserInteraction);
    return proxy;
}

void SharedAction::connectProxyAction(QAction *proxy)
{
    connect(proxy, &QAction::hovered, this, &SharedAction::proxyHovered);
    connect(proxy, &QAction::triggered, this, &SharedAction::proxyTriggered);
    connect(proxy, &QAction::toggled, this, &SharedAction::proxyToggled);
}

void SharedAction::cloneToProxy(QAction *proxy)
{
    // Built once, on the first call, and shared by all instances. That works because the listed
    // properties are declared by QAction, so the same entries can read any master and write any
    // plain proxy. The list has checkable before checked, since a checked state takes effect only
    // on a checkable action.
    static const QList<QMetaProperty> monitoredProperties = [this] {
        QList<QMetaProperty> properties;
        const QMetaObject *meta = metaObject();
        for (const char *name : {"autoRepeat", "checkable", "checked", "enabled", "font", "icon",
                                 "iconText", "iconVisibleInMenu", "menuRole", "text", "toolTip",
                                 "visible", "whatsThis", "shortcut"})
            properties.append(meta->property(meta->indexOfProperty(name)));
        return properties;
    }();

    for (const QMetaProperty &property : monitoredProperties) {
        if (!override(proxy, QString::fromLatin1(property.name())))
            property.write(proxy, property.read(this));
    }
    if (menu())
        proxy->setMenu(menu());
    // The proxy has just received the master's key sequence. Qt treats a sequence held by several
    // enabled actions in one window as ambiguous and triggers none of them, so the proxy's copy is
    // narrowed to its widget.
    if (!proxy->shortcut().isEmpty() && proxy->shortcut()[0] != 0)
        proxy->setShortcutContext(Qt::WidgetShortcut);
}

void SharedAction::updateProxyActions()
{
    for (QAction *proxy : qAsConst(m_proxies))
        cloneToProxy(proxy);
}

void SharedAction::proxyHovered()
{
    emit hovered();
}

void SharedAction::proxyTriggered(bool checked)
{
    // Data is not among the copied properties, so each proxy can carry its own. It is moved to the
    // master before triggered() goes out, so a receiver reading the master's data() gets that of
    // the proxy used.
    if (auto *proxy = qobject_cast<QAction *>(sender()))
        setData(proxy->data());
    setChecked(checked);
    emit triggered(checked);
}

void SharedAction::proxyToggled(bool checked)
{
    // Setting a value the master already has does nothing, which ends the echo: the other proxies
    // toggle in turn and come back here with the same value.
    setChecked(checked);
    updateProxyActions();
}

#include "moc_SharedAction.cpp"
