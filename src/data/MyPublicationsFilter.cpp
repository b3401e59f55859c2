/*
 * Treats the privacy field as membership: accepts() matches documents marked as published,
 * accept() sets that mark and stopAccepting() takes it away. The sync choices are read from the
 * store in the constructor and written back when syncDataChanged is emitted. The views depend on
 * the count, so a change of count is passed on as viewsChanged.
 */
#include "data/MyPublicationsFilter.h"

#include "data/DataStore.h"
#include "data/FieldValues.h"

MyPublicationsFilter::MyPublicationsFilter(QObject *parent, DataStore *store)
    : SyncedFilter(QStringLiteral("MyPublicationsFilter"), parent, store, false)
{
    m_views = {View(View::DocumentList, tr("Documents"), QUrl(), View::defaultDetailViews())};
    setSyncPolicy(SyncAllFiles);
    // Has to follow setSyncPolicy(), whose value is only the default for a store without an upload
    // setting, and to precede the connection to saveSyncData(), so that loading the settings does
    // not write them back.
    readSyncSettings();

    connect(this, &SyncedFilter::syncDataChanged, this, &MyPublicationsFilter::saveSyncData);
    connect(this, &Filter::countChanged, this, &MyPublicationsFilter::refreshViewsIfNeeded);
    setLabel(tr("My Publications"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/folder-my-publications.png")));
    setToolTip(tr("Publications which you have authored or co-authored"));
}

bool MyPublicationsFilter::accepts(const Document::Pointer &document) const
{
    // Being published is not enough: the document has to pass the parent filter too.
    if (!parentAccepts(document))
        return false;
    // Made once: the filter is asked about every document of a library.
    static const QVariant published = QVariant::fromValue(DocumentEnums::PublishedDocument);
    return Corvanta::valueEquals(document->fieldValue<QVariant>(DocumentEnums::PrivacyField),
                                 published);
}

bool MyPublicationsFilter::canAddDocuments() const
{
    return true;
}

int MyPublicationsFilter::documentRemovalType() const
{
    return 1;
}

// The choice is made anew on each call, which is why refreshViewsIfNeeded() announces a change
// whenever the count does.
QList<Filter::View> MyPublicationsFilter::views() const
{
    if (count() != 0)
        return m_views;
    return {View(EmptyPageContent, tr("My Publications"), QUrl(), {})};
}

void MyPublicationsFilter::accept(const QList<Document::Pointer> &documents)
{
    const CountBatchScope batch;
    // The parent takes the documents first; without that, accepts() could still refuse them on
    // account of the parent.
    if (parentFilter())
        parentFilter()->accept(documents);
    for (const Document::Pointer &document : documents) {
        document->setFieldValue(DocumentEnums::PrivacyField,
                                QVariant::fromValue(DocumentEnums::PublishedDocument));
        document->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, false);
    }
}

void MyPublicationsFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    {
        // The inner block ends the batch before documentsRemoved is emitted, so receivers run when
        // the scope is already closed.
        const CountBatchScope batch;
        for (const Document::Pointer &document : documents) {
            document->setFieldValue(DocumentEnums::PrivacyField,
                                    QVariant::fromValue(DocumentEnums::NormalDocument));
        }
    }
    emit documentsRemoved(documents);
}

void MyPublicationsFilter::readSyncSettings()
{
    if (!m_dataStore)
        return;
    const QVariant download
            = m_dataStore->readSetting(Settings::CorvantaWeb_MyPublicationsDownload);
    // An invalid variant means that nothing is stored, and the current value is kept. The same
    // holds for the upload setting below.
    if (download.isValid())
        setSyncDownloadFiles(download.toBool());
    const QVariant upload = m_dataStore->readSetting(Settings::CorvantaWeb_MyPublicationsUpload);
    if (upload.isValid())
        setSyncPolicy(upload.toBool() ? SyncAllFiles : SyncNoFiles);
}

void MyPublicationsFilter::saveSyncData()
{
    if (!m_dataStore)
        return;
    m_dataStore->writeSetting(Settings::CorvantaWeb_MyPublicationsDownload, syncDownloadFiles());
    // The policy is reduced to a boolean: SyncAllFiles is stored as true and anything else as
    // false, which readSyncSettings() turns into SyncNoFiles.
    m_dataStore->writeSetting(Settings::CorvantaWeb_MyPublicationsUpload,
                              syncPolicy() == SyncAllFiles);
}

void MyPublicationsFilter::refreshViewsIfNeeded()
{
    emit viewsChanged();
}

#include "moc_MyPublicationsFilter.cpp"
