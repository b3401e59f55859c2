/*
 * Holds only the base constructor; storage itself is left to subclasses.
 */
#include "HtmlStorage.h"

HtmlStorage::HtmlStorage(QObject *parent)
    : QObject(parent)
{
}

#include "moc_HtmlStorage.cpp"
