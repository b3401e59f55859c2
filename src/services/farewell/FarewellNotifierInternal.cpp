#include "services/farewell/FarewellNotifierInternal.h"

FarewellNotifierInternal::~FarewellNotifierInternal() = default;

#include "moc_FarewellNotifierInternal.cpp"
