/*
 * Provides an entry that matches no document, so its visibility rests on a flag set from outside.
 */
#include "data/WebViewFilter.h"

WebViewFilter::WebViewFilter(const QString &label, const QIcon &icon, const QString &name,
                             QObject *parent)
    : Filter(name, parent)
{
    setLabel(label);
    setIcon(icon);
}

bool WebViewFilter::accepts(const Document::Pointer &) const
{
    return false;
}

bool WebViewFilter::isOmitted() const
{
    return m_omitted;
}

void WebViewFilter::setOmitted(bool omitted)
{
    // Stored before the signal, so that a slot calling isOmitted() reads the new value.
    m_omitted = omitted;
    emit visibilityChanged();
}

void WebViewFilter::setUrl(const QUrl &)
{
    m_views.clear();
}

#include "moc_WebViewFilter.cpp"
