#include "importExport/PubmedNbibImportPlugin.h"

#include <QObject>

PubmedNbibImportPlugin::PubmedNbibImportPlugin()
    : ImportPlugin(QStringLiteral("nbib"))
{
    setTitle(QObject::tr("Pubmed Citation File"));
    setUrlPattern(QRegExp(QStringLiteral("*.nbib"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

PubmedNbibImportPlugin::~PubmedNbibImportPlugin() = default;

int PubmedNbibImportPlugin::steps() const
{
    return 1;
}

QList<Document::Pointer> PubmedNbibImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                 QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}

bool PubmedNbibImportPlugin::canImportFrom(QIODevice *device) const
{
    return leadingText(device, 100).contains(QLatin1String("PMID-"));
}
