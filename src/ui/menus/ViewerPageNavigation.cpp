/*
 * Defines the interface's virtual destructor, which runs last when an implementation is destroyed.
 */
#include "ui/menus/ViewerPageNavigation.h"

ViewerPageNavigation::~ViewerPageNavigation() = default;
