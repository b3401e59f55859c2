/*
 * Holds just the QObject part; subclasses supply the conflict operations.
 */
#include "DocumentConflictResolver.h"

DocumentConflictResolver::DocumentConflictResolver(QObject *parent)
    : QObject(parent)
{ }

#include "moc_DocumentConflictResolver.cpp"
