#include "importExport/EndnoteXmlImportPlugin.h"

#include <QObject>

EndnoteXmlImportPlugin::EndnoteXmlImportPlugin()
    : ImportPlugin(QStringLiteral("endnote-xml"))
{
    setTitle(QObject::tr("EndNote XML - EndNote v8, X1 to X3"));
    setUrlPattern(QRegExp(QStringLiteral("*.xml"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

EndnoteXmlImportPlugin::~EndnoteXmlImportPlugin() = default;

int EndnoteXmlImportPlugin::steps() const
{
    return 100;
}

QList<Document::Pointer> EndnoteXmlImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                 QIODevice *device)
{
    Q_UNUSED(job)
    Q_UNUSED(device)
    return {};
}

bool EndnoteXmlImportPlugin::canImportFrom(QIODevice *device) const
{
    return leadingText(device, 100).contains(QLatin1String("<records>"));
}
