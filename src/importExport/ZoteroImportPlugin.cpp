#include "importExport/ZoteroImportPlugin.h"

#include <QObject>

ZoteroImportPlugin::ZoteroImportPlugin()
    : ImportPlugin(QStringLiteral("zotero"))
{
    setTitle(QObject::tr("Zotero Library"));
    setUrlPattern(QRegExp(QStringLiteral("zotero.sqlite"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

ZoteroImportPlugin::~ZoteroImportPlugin() = default;

int ZoteroImportPlugin::steps() const
{
    return 3;
}

QList<Document::Pointer> ZoteroImportPlugin::importDocuments(ImportJob::Pointer job,
                                                             QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}
