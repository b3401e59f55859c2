/*
 * Replaces the selection as a whole: select() sorts a copy by position, stores it and signals, and
 * clear() selects an empty list, so it signals too.
 */
#include "AnnotationSelectionModel.h"

#include <algorithm>

AnnotationSelectionModel::AnnotationSelectionModel(QObject *parent)
    : QObject(parent)
{ }

bool AnnotationSelectionModel::isSelected(const Annotation::Pointer &annotation) const
{
    return m_selection.contains(annotation);
}

void AnnotationSelectionModel::select(const QList<Annotation::Pointer> &annotations)
{
    QList<Annotation::Pointer> sorted = annotations;
    std::sort(sorted.begin(), sorted.end(), Annotation::positionLessThan);
    // Stored before the signal, so that a listener calling isSelected() sees the new selection.
    m_selection = sorted;
    emit selectionChanged(m_selection);
}

void AnnotationSelectionModel::clear()
{
    select(QList<Annotation::Pointer>());
}

#include "moc_AnnotationSelectionModel.cpp"
