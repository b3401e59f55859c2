#include "ui/webViews/JSGeneral.h"

#include <QCoreApplication>
#include <QtDebug>

#include "ui/links/ExternalLinkHandler.h"

JSGeneral::JSGeneral(QObject *parent)
    : QObject(parent)
{ }

void JSGeneral::addModule(const QString &name, QObject *object)
{
    m_modules.insert(name, object);
}

void JSGeneral::debugMessage(const QString &) { }

void JSGeneral::openUrlInternally(const QString &url)
{
    emit openInternalLink(QUrl(url));
}

void JSGeneral::openUrl(const QString &url)
{
    // Pages may ask for any address: only web and mail links leave the
    // program, as for every other link.
    ExternalLinkHandler::openOutside(QUrl(url));
}

void JSGeneral::setOpenLinksInternallyByDefault(bool internalByDefault)
{
    m_openLinksInternallyByDefault = internalByDefault;
}

bool JSGeneral::openLinksInternallyByDefault()
{
    return m_openLinksInternallyByDefault;
}

int JSGeneral::apiVersion()
{
    return 1;
}

QString JSGeneral::corvantaVersion()
{
    return QCoreApplication::applicationVersion();
}

void JSGeneral::reload()
{
    emit reloadRequested();
}

void JSGeneral::setOnShowCallback(const QString &javascript)
{
    m_onShowCallback = javascript;
}

QString JSGeneral::onShowCallback()
{
    return m_onShowCallback;
}

void JSGeneral::closeView()
{
    emit closeSignal();
}

bool JSGeneral::resize(int width, int height)
{
    if (!m_canResize)
        return false;
    emit resizeRequested(QSize(width, height));
    return true;
}

bool JSGeneral::canResize()
{
    return m_canResize;
}

QObject *JSGeneral::callerJS()
{
    return m_callerJS;
}

QObject *JSGeneral::module(const QString &name, bool required)
{
    if (QObject *object = m_modules.value(name))
        return object;
    if (required)
        qWarning() << "Requested module" << name << "is not available";
    return nullptr;
}

#include "moc_JSGeneral.cpp"
