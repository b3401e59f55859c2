#include "importExport/RisImportPlugin.h"

#include <QObject>
#include <QRegExp>

RisImportPlugin::RisImportPlugin()
    : ImportPlugin(QStringLiteral("ris"))
{
    setTitle(QObject::tr("RIS - Research Information Systems"));
    setUrlPattern(QRegExp(QStringLiteral("*.ris"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

RisImportPlugin::~RisImportPlugin() = default;

int RisImportPlugin::steps() const
{
    return 100;
}

QList<Document::Pointer> RisImportPlugin::importDocuments(ImportJob::Pointer job, QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}

bool RisImportPlugin::canImportFrom(QIODevice *device) const
{
    return leadingText(device, 100).contains(QRegExp(QStringLiteral("TY  - [a-zA-Z0-9]+")));
}
