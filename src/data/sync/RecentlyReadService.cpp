#include "data/sync/RecentlyReadService.h"
