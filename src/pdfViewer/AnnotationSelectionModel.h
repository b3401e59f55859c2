#pragma once

#include <QList>
#include <QObject>

#include "localData/Annotation.h"

// The annotations selected in a viewer, kept in reading order; the viewer
// widget and the details pane's notes list select through the same model.
class AnnotationSelectionModel : public QObject
{
    Q_OBJECT

public:
    explicit AnnotationSelectionModel(QObject *parent = nullptr);

    // The very same object, not another one with its uuid.
    bool isSelected(const Annotation::Pointer &annotation) const;

public slots:
    // Signals also when the selection stays the same.
    void select(const QList<Annotation::Pointer> &annotations);
    QList<Annotation::Pointer> selection() const { return m_selection; }
    void clear();
    int count() const { return m_selection.count(); }

signals:
    void selectionChanged(const QList<Annotation::Pointer> &selection);

private:
    QList<Annotation::Pointer> m_selection;
};
