#pragma once

#include "data/SimpleGroup.h"

// Results of a search of the online catalog, in a group the user cannot
// change; the document list shows first whether each is in the library.
class CatalogSearchGroup : public SimpleGroup
{
    Q_OBJECT

public:
    CatalogSearchGroup(const QString &label, const QString &iconPath, QObject *parent);

    bool isInvisible() const override;
    QList<DocumentEnums::Field> extraColumns() const override;
    bool prependExtraColumns() const override;

    void setInvisible(bool invisible);

private:
    bool m_invisible = false;
};
