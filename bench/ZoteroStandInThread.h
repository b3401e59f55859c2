#pragma once

#include "StandInThread.h"
#include "common/ZoteroWebLibrary.h"

// The tests' stand-in Zotero library on a thread of its own.
class ZoteroStandInThread : public StandInThread<ZoteroWebLibrary>
{
public:
    explicit ZoteroStandInThread(bool publishedSchema = false)
        : StandInThread<ZoteroWebLibrary>([publishedSchema] {
            auto *library = new ZoteroWebLibrary;
            if (publishedSchema)
                library->servePublishedSchema();
            return library;
        })
        , library(server)
    { }

    ZoteroWebLibrary *const library;
};
