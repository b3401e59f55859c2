/*
 * Gives export formats the defaults of needing and generating no citation keys, and collects a
 * document's links for them.
 */
#include "importExport/ExportPlugin.h"

ExportPlugin::ExportPlugin(const QString &formatName)
    : ImportExportPlugin(formatName)
{ }

bool ExportPlugin::requiresCitationKeys() const
{
    return false;
}

void ExportPlugin::generateCitationKeys(QSet<QString> *keys,
                                        const QList<Document::Pointer> &documents) const
{
    Q_UNUSED(keys)
    Q_UNUSED(documents)
}

QList<QUrl> ExportPlugin::links(const Document::Pointer &document)
{
    QList<QUrl> urls = document->urls();
    const QString medium = document->fieldValue<QString>(DocumentEnums::MediumField).trimmed();
    const QUrl link(medium, QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    // Free text such as "Printed booklet" fails here, and so does "http:paper", which has no host;
    // a link already among the document's URLs is not listed twice.
    if (!medium.contains(QLatin1Char(' ')) && link.isValid() && !link.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("ftp"))
        && !urls.contains(link))
        urls.append(link);
    return urls;
}
