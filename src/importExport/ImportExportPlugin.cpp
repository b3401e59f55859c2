#include "importExport/ImportExportPlugin.h"

ImportExportPlugin::ImportExportPlugin(const QString &formatName)
    : m_formatName(formatName)
{ }

ImportExportPlugin::~ImportExportPlugin() = default;

QString ImportExportPlugin::nameFilter() const
{
    return nameFilterFor(m_title, m_urlPattern);
}

int ImportExportPlugin::steps() const
{
    return 1;
}

QString ImportExportPlugin::nameFilterFor(const QString &title, const QRegExp &pattern)
{
    // File dialogs read the text in parentheses as the patterns, so the
    // title must hold none.
    QString text = title;
    text.replace(QLatin1Char('('), QLatin1Char(' '));
    text.replace(QLatin1Char(')'), QLatin1Char(' '));
    return text + QLatin1String(" (") + pattern.pattern() + QLatin1Char(')');
}
