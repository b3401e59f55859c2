/*
 * Sets up the "txt" plug-in with its title and a case-insensitive wildcard for *.txt;
 * importDocuments() ignores both arguments and returns an empty list without reading the device.
 */
#include "importExport/TextImportPlugin.h"

#include <QObject>

TextImportPlugin::TextImportPlugin()
    : ImportPlugin(QStringLiteral("txt"))
{
    setTitle(QObject::tr("Text"));
    setUrlPattern(QRegExp(QStringLiteral("*.txt"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

TextImportPlugin::~TextImportPlugin() = default;

QList<Document::Pointer> TextImportPlugin::importDocuments(ImportJob::Pointer job,
                                                           QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}

bool TextImportPlugin::isMetaPlugin() const
{
    return true;
}
