/*
 * Defines the callback interface's virtual destructor, which does nothing of its own.
 */
#include "services/farewell/FarewellJobSchedulerCallbacks.h"

FarewellJobSchedulerCallbacks::~FarewellJobSchedulerCallbacks() = default;
