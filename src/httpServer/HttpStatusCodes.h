#pragma once

#include <QHash>
#include <QString>

// The status codes the local HTTP server may send, with their reason phrases.
namespace HttpStatusCodes {

const QHash<int, QString> &codes();

} // namespace HttpStatusCodes
