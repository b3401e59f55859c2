#pragma once

#include <QMetaType>
#include <QString>

class EntryCellDelegate;
class EntryHeaderDelegate;
class EntryProvider;

// Hands the view's requests for cell and header delegates to the provider
// it was made for; travels to the view inside a QVariant.
class EntryDelegateFactory
{
public:
    explicit EntryDelegateFactory(EntryProvider *provider);
    virtual ~EntryDelegateFactory();
    EntryDelegateFactory(const EntryDelegateFactory &) = delete;
    EntryDelegateFactory &operator=(const EntryDelegateFactory &) = delete;

    virtual EntryCellDelegate *createCellDelegate(const QString &name, int column);
    virtual EntryHeaderDelegate *createHeaderDelegate(const QString &name, int column);

    EntryProvider *provider() const { return m_provider; }

private:
    EntryProvider *m_provider;
};

Q_DECLARE_METATYPE(EntryDelegateFactory *)
