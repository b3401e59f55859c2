#pragma once

#include "services/features/FeatureService.h"
#include "services/groups/GroupService.h"
#include "services/profile/ProfileService.h"

// Fresh feature, profile and group services for a groups sync test, so no
// answer or cache of one test reaches the next.
namespace FreshGroupServices {

inline void install()
{
    FeatureService::setOverwritten(FeatureService::Pointer(new FeatureService));
    IProfileService::setOverwritten(IProfileService::Pointer(new ProfileService));
    GroupService::setOverwritten(GroupService::Pointer(new GroupService));
}

inline void remove()
{
    GroupService::setOverwritten({});
    IProfileService::setOverwritten({});
    FeatureService::setOverwritten({});
}

// Installed for the life of a scope.
struct Scope
{
    Scope() { install(); }
    ~Scope() { remove(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace FreshGroupServices
