/*
 * Accepts the documents that the parent filter accepts and that have no folder, are not published
 * and were not imported from CiteULike. Adding goes the other way: accept() hands the documents to
 * the parent first, then changes their privacy and folders so that they pass those two tests.
 * Taking documents out is left to StandardFilterUtils, which works on the group.
 */
#include "data/UngroupedFilter.h"

#include "data/FieldValues.h"
#include "data/StandardFilterUtils.h"

UngroupedFilter::UngroupedFilter(QObject *parent)
    : Filter(QStringLiteral("UngroupedFilter"), parent)
{
    setLabel(tr("Unsorted"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/folder-ungrouped.png")));
    setToolTip(tr("Documents which have not been added to any collections in your library"));
    setHideWhenEmpty(true);
}

bool UngroupedFilter::accepts(const Document::Pointer &document) const
{
    if (!parentAccepts(document))
        return false;
    if (document->hasFolders())
        return false;
    // Made once: the filter is asked about every document of a library.
    static const QVariant published = QVariant::fromValue(DocumentEnums::PublishedDocument);
    static const QVariant citeULike = QVariant::fromValue(DocumentEnums::CiteULikeImporter);
    const QVariant privacy = document->fieldValue<QVariant>(DocumentEnums::PrivacyField);
    if (Corvanta::valueEquals(privacy, published))
        return false;
    const QVariant importer = document->fieldValue<QVariant>(DocumentEnums::ImporterField);
    return !Corvanta::valueEquals(importer, citeULike);
}

bool UngroupedFilter::canAddDocuments() const
{
    return true;
}

int UngroupedFilter::documentRemovalType() const
{
    return 2;
}

void UngroupedFilter::accept(const QList<Document::Pointer> &documents)
{
    // Lives to the end of the method, so it spans the parent's changes as well as those of the
    // loop.
    const CountBatchScope batch;
    if (parentFilter())
        parentFilter()->accept(documents);
    for (const Document::Pointer &document : documents) {
        document->setFieldValue(DocumentEnums::PrivacyField,
                                QVariant::fromValue(DocumentEnums::NormalDocument));
        // The list is taken before the first removal, because removeFromFolder() changes the
        // document's folders while the loop runs.
        const QList<Folder *> folders = document->folders();
        for (Folder *folder : folders)
            document->removeFromFolder(folder);
    }
}

void UngroupedFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    StandardFilterUtils::stopAcceptingInGroup(this, documents);
}

#include "moc_UngroupedFilter.cpp"
