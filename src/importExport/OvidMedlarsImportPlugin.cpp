#include "importExport/OvidMedlarsImportPlugin.h"

#include <QObject>
#include <QRegExp>

OvidMedlarsImportPlugin::OvidMedlarsImportPlugin()
    : ImportPlugin(QStringLiteral("ovid-medlars"))
{
    setTitle(QObject::tr("Ovid - Reprint, Medlars Format"));
}

OvidMedlarsImportPlugin::~OvidMedlarsImportPlugin() = default;

int OvidMedlarsImportPlugin::steps() const
{
    return 1;
}

QList<Document::Pointer> OvidMedlarsImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                  QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}

bool OvidMedlarsImportPlugin::canImportFrom(QIODevice *device) const
{
    return leadingText(device, 20).contains(QRegExp(QStringLiteral("^<[0-9]+>")));
}
