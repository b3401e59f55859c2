/*
 * Supplies an empty default for taking an annotation service, for notes pages without one.
 */
#include "ui/details/NotesWidgetBase.h"

NotesWidgetBase::NotesWidgetBase(QWidget *parent)
    : DetailTabBase(parent)
{ }

NotesWidgetBase::~NotesWidgetBase() = default;

void NotesWidgetBase::setAnnotationService(AnnotationService *) { }

#include "moc_NotesWidgetBase.cpp"
