#pragma once

#include "remote/ApiError.h"
#include "services/profile/IProfileService.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

// Asks the profile service for the user's own profile on behalf of a
// settings page. The page's earlier request is dropped first, so only the
// latest answer reaches it; the answer arrives queued.
template<class Page>
void requestSelfProfile(Page *page, MetaObjectConnectionList *connections,
                        void (Page::*answered)(const CorvantaWebProfile::Pointer &),
                        void (Page::*failed)(const ApiError &))
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    if (!profiles)
        return;
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    qRegisterMetaType<ApiError>("ApiError");
    connections->disconnectAll();
    *connections << QObject::connect(profiles.data(), &IProfileService::gotSelfProfile, page,
                                     answered, Qt::QueuedConnection);
    *connections << QObject::connect(profiles.data(), &IProfileService::gotSelfProfileFailed, page,
                                     failed, Qt::QueuedConnection);
    profiles->getSelfProfile();
}
