/*
 * Hands the parent to QObject, which deletes this object along with it.
 */
#include "ui/chrome/MainToolBarBase.h"

MainToolBarBase::MainToolBarBase(QObject *parent)
    : QObject(parent)
{ }

#include "moc_MainToolBarBase.cpp"
