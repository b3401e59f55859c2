#pragma once

#include "data/CorvantaWebProfile.h"
#include "data/Group.h"

// The read-only "External Library" group; its attached files never sync.
class ExternalLibraryGroup : public Group
{
    Q_OBJECT

public:
    ExternalLibraryGroup(QObject *parent, DataStore *store);
    ~ExternalLibraryGroup() override;

    CorvantaWebProfile::Pointer ownerWebProfile() const { return m_ownerWebProfile; }

    // Shows no count.
    int count() const override;
    // Takes the "Recently Added" window from the settings, then every child reads its own.
    void readSettings() override;

public slots:
    void setOwnerWebProfile(const CorvantaWebProfile::Pointer &ownerWebProfile);

private:
    CorvantaWebProfile::Pointer m_ownerWebProfile;
};
