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
