/*
 * Anchors the layout interface's virtual destructor in one source file.
 */
#include "PageLayoutStrategy.h"

PageLayoutStrategy::~PageLayoutStrategy() = default;
