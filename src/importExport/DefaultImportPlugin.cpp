/*
 * Turns whatever file the job names into one document without looking at its content: the device
 * is ignored, and only the job's path, hash, friendly name and URL are used. The wildcard and the
 * unconditional canImportFrom() match every source, so content-checking plug-ins must be asked
 * first.
 */
#include "importExport/DefaultImportPlugin.h"

#include <QObject>

#include "data/DocumentFile.h"

DefaultImportPlugin::DefaultImportPlugin()
    : ImportPlugin(QString())
{
    setTitle(QStringLiteral("Default"));
    setUrlPattern(QRegExp(QStringLiteral("*"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

DefaultImportPlugin::~DefaultImportPlugin() = default;

QString DefaultImportPlugin::nameFilter() const
{
    return nameFilterFor(QObject::tr("All Files"), urlPattern());
}

ImportPlugin::Type DefaultImportPlugin::type() const
{
    return FileImport;
}

QList<Document::Pointer> DefaultImportPlugin::importDocuments(ImportJob::Pointer job,
                                                              QIODevice *device)
{
    Q_UNUSED(device)
    // Pasted data has no file to attach.
    const QString path = job->filePath();
    // A canceled job gives the same empty list as one without a path; the job itself must not be
    // null.
    if (path.isEmpty() || job->isCanceled())
        return {};

    Document::Pointer document = Document::create();
    const DocumentFile file(job->contentHash(), QUrl::fromLocalFile(path));
    document->setFieldValue(DocumentEnums::TitleField, job->friendlyName());
    document->setFiles({file});
    addUrlToDocument(document, job->url(true));
    return {document};
}

bool DefaultImportPlugin::canImportFrom(QIODevice *device) const
{
    Q_UNUSED(device)
    return true;
}
