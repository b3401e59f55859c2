/*
 * Sets up a read-only group for search results and tells its users which extra column to show and
 * whether the group is hidden.
 */
#include "data/CatalogSearchGroup.h"

CatalogSearchGroup::CatalogSearchGroup(const QString &label, const QString &iconPath,
                                       QObject *parent)
    : SimpleGroup(QStringLiteral("CatalogSearchGroup:") + label, parent)
{
    setLabel(label);
    setIcon(QIcon(iconPath));
    setPermissions(ReadOnly);
}

bool CatalogSearchGroup::isInvisible() const
{
    return m_invisible;
}

QList<DocumentEnums::Field> CatalogSearchGroup::extraColumns() const
{
    return {DocumentEnums::PresentInLibraryField};
}

bool CatalogSearchGroup::prependExtraColumns() const
{
    return true;
}

void CatalogSearchGroup::setInvisible(bool invisible)
{
    m_invisible = invisible;
    // Sent on every call, even when the value stays the same.
    emit visibilityChanged();
}

#include "moc_CatalogSearchGroup.cpp"
