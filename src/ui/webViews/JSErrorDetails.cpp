#include "ui/webViews/JSErrorDetails.h"

#include <QClipboard>
#include <QGuiApplication>

JSErrorDetails::JSErrorDetails(QObject *parent)
    : QObject(parent)
{ }

void JSErrorDetails::setSummary(const QString &summary)
{
    m_summary = summary;
    emit summaryChanged(m_summary);
}

void JSErrorDetails::setDetails(const QString &details)
{
    m_details = details;
    emit detailsChanged(m_details);
}

void JSErrorDetails::setSupportUrl(const QUrl &url)
{
    m_supportUrl = url;
    emit supportUrlChanged(m_supportUrl);
}

void JSErrorDetails::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(m_details);
}

#include "moc_JSErrorDetails.cpp"
