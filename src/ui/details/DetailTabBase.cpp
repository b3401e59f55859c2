/*
 * Gives the tab notifications empty default bodies, so a subclass overrides only the ones it
 * needs.
 */
#include "ui/details/DetailTabBase.h"

DetailTabBase::DetailTabBase(QWidget *parent)
    : QWidget(parent)
{ }

DetailTabBase::~DetailTabBase() = default;

void DetailTabBase::tabOpened(int, PdfWidget *, const Document::Pointer &, const DocumentFile &) { }

void DetailTabBase::tabSelected(int) { }

void DetailTabBase::tabClosed(int) { }

#include "moc_DetailTabBase.cpp"
