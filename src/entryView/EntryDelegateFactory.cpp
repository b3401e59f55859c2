/*
 * Forwards delegate requests unchanged to the provider given at construction; that pointer is
 * neither checked nor owned, so it must be non-null and outlive the calls.
 */
#include "entryView/EntryDelegateFactory.h"

#include "entryView/EntryProvider.h"

EntryDelegateFactory::EntryDelegateFactory(EntryProvider *provider)
    : m_provider(provider)
{ }

EntryDelegateFactory::~EntryDelegateFactory() = default;

EntryCellDelegate *EntryDelegateFactory::createCellDelegate(const QString &name, int column)
{
    return m_provider->createCellDelegate(name, column);
}

EntryHeaderDelegate *EntryDelegateFactory::createHeaderDelegate(const QString &name, int column)
{
    return m_provider->createHeaderDelegate(name, column);
}
