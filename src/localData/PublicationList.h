#pragma once

#include <QSet>
#include <QString>

// The publication (journal) names the documents of a library use.
class PublicationList
{
public:
    virtual ~PublicationList() = default;
    virtual QSet<QString> listAllPublications() = 0;
};
