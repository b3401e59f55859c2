/*
 * Sets up a filter for documents whose importer field equals one given source; it is hidden while
 * empty and reports that documents cannot be added to it, while taking documents out is left to
 * the shared in-group helper.
 */
#include "data/ImporterFilter.h"

#include "data/StandardFilterUtils.h"

ImporterFilter::ImporterFilter(const QString &label, const QString &toolTip, const QIcon &icon,
                               DocumentEnums::Importer importer, QObject *parent)
    : FieldValueFilter(DocumentEnums::ImporterField, QVariant::fromValue(importer), QVariant(),
                       QStringLiteral("ImporterFilter"), parent)
{
    setLabel(label);
    setToolTip(toolTip);
    setIcon(icon);
    setHideWhenEmpty(true);
}

bool ImporterFilter::canAddDocuments() const
{
    return false;
}

int ImporterFilter::documentRemovalType() const
{
    return 2;
}

void ImporterFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    StandardFilterUtils::stopAcceptingInGroup(this, documents);
}

#include "moc_ImporterFilter.cpp"
