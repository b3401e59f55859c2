/*
 * Defines the virtual destructor, through which a visitor can be deleted by its base.
 */
#include "textExtraction/NodeVisitor.h"

NodeVisitor::~NodeVisitor() = default;
