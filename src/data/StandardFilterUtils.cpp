/*
 * Has the group above a filter stop accepting documents; a null filter ends in the same logged
 * no-op as a filter without a group.
 */
#include "data/StandardFilterUtils.h"

#include "data/Group.h"
#include "shared/log/ApplicationLog.h"

namespace StandardFilterUtils {

void stopAcceptingInGroup(const Filter *filter, const QList<Document::Pointer> &documents)
{
    Group *group = filter ? filter->ascendToGroup() : nullptr;
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    group->stopAccepting(documents);
}

} // namespace StandardFilterUtils
