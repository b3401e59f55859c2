/*
 * Pins the column at 20 pixels by giving it equal minimum and maximum widths.
 */
#include "ui/DocumentEditorDeduplication.h"

DocumentEditorDeduplication::DocumentEditorDeduplication(QWidget *parent)
    : QWidget(parent)
{
    setMinimumWidth(20);
    setMaximumWidth(20);
}

#include "moc_DocumentEditorDeduplication.cpp"
