/*
 * Parents the mapper to its view, tying their lifetimes together.
 */
#include "ui/lists/SelectedDocumentsMapper.h"

SelectedDocumentsMapper::SelectedDocumentsMapper(DocumentsView *view)
    : QObject(view)
    , m_view(view)
{ }

#include "moc_SelectedDocumentsMapper.cpp"
