#pragma once

#include "common/ZoteroWebLibrary.h"
#include "shared/settings/Settings.h"

// Points the program's Zotero API host at a stand-in library for the life of
// the object (a run-only setting) and makes the client trust the tests'
// certificate. Header-only: the test library does not link the core.
class ZoteroApiHost
{
public:
    explicit ZoteroApiHost(const ZoteroWebLibrary &library)
    {
        TestHttpServer::trustTestCertificate();
        Settings::global()->setValue(Settings::Zotero_ApiServer, library.apiServer(),
                                     Settings::RunOnlyStorage);
    }
    ~ZoteroApiHost() { Settings::global()->remove(Settings::Zotero_ApiServer); }

    ZoteroApiHost(const ZoteroApiHost &) = delete;
    ZoteroApiHost &operator=(const ZoteroApiHost &) = delete;
};
