#pragma once

#include "data/CorvantaWebProfile.h"
#include "data/Group.h"

// An in-memory group without a store; the base of the groups that hold
// literature-search results.
class SimpleGroup : public Group
{
    Q_OBJECT

public:
    explicit SimpleGroup(QObject *parent = nullptr);
    SimpleGroup(const QString &name, QObject *parent);
    ~SimpleGroup() override;

    // The number of documents held.
    int count() const override;

    void setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicy policy)
    {
        m_myPublicationsSyncPolicy = policy;
    }
    SyncedFilter::SyncPolicy myPublicationsSyncPolicy() const { return m_myPublicationsSyncPolicy; }

private:
    SyncedFilter::SyncPolicy m_myPublicationsSyncPolicy = SyncedFilter::SyncPolicyNotSet;
    CorvantaWebProfile::Pointer m_webProfile;
};
