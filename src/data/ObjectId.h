#pragma once

#include <QtGlobal>

// The local database id of a stored object; 0 while it has not been saved.
using ObjectId = qint32;
