/*
 * Registers the catalogue's value types with Qt's meta-type system on construction, so every
 * client can send them through queued connections.
 */
#include "citationFormat/StyleRepositoryClient.h"

StyleRepositoryClient::StyleRepositoryClient(QObject *parent)
    : QObject(parent)
{
    // Search results cross queued connections.
    qRegisterMetaType<StyleRepositoryClient::SearchResults>("StyleRepositoryClient::SearchResults");
    qRegisterMetaType<QList<StyleRepositoryClient::StyleVersion>>(
            "QList<StyleRepositoryClient::StyleVersion>");
}

#include "moc_StyleRepositoryClient.cpp"
