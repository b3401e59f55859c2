#include "DocumentConflictResolver.h"

DocumentConflictResolver::DocumentConflictResolver(QObject *parent)
    : QObject(parent)
{ }
