/*
 * Defines the virtual destructor out of line, giving it one home.
 */
#include "Service.h"

Service::~Service() = default;
