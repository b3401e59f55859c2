/*
 * Defines the notifier's destructor and includes its moc-generated signal code.
 */
#include "services/farewell/FarewellNotifier.h"

FarewellNotifier::~FarewellNotifier() = default;

#include "moc_FarewellNotifier.cpp"
