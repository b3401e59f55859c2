#include "remote/RemoteAnnotation.h"

namespace {

// Queued signals carry the records by these names.
const int remoteAnnotationMetaTypes = [] {
    qRegisterMetaType<RemoteAnnotation>("RemoteAnnotation");
    return qRegisterMetaType<QList<RemoteAnnotation>>("QList<RemoteAnnotation>");
}();

} // namespace

RemoteAnnotation::RemoteAnnotation() = default;
