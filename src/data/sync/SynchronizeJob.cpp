#include "data/sync/SynchronizeJob.h"

SynchronizeJob::Pointer SynchronizeJob::create()
{
    return Pointer(new SynchronizeJob);
}

void SynchronizeJob::run() { }
