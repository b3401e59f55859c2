/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "data/sync/StickyNoteConflictResolver.h"

StickyNoteConflictResolver::~StickyNoteConflictResolver() = default;
