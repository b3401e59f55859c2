#pragma once

#include <QList>
#include <QVariant>

#include "localData/Annotation.h"
#include "ui/details/DetailTabBase.h"

class AnnotationService;

// How the details pane and the properties mapper reach the notes page of a
// main-window tab: the general note to save and the sticky notes selected.
class NotesWidgetBase : public DetailTabBase
{
    Q_OBJECT

public:
    explicit NotesWidgetBase(QWidget *parent = nullptr);
    ~NotesWidgetBase() override;

    // The note markup to store for the document of the tab.
    virtual QString note(int tabIndex) const = 0;
    virtual void setAnnotationService(AnnotationService *service);
    // Null for a notes page that keeps no sticky notes.
    virtual AnnotationService *annotationService() const { return nullptr; }

public slots:
    virtual void setFieldValue(DocumentEnums::Field field, const QVariant &value) = 0;

signals:
    void noteTextChanged(int tabIndex);
    void annotationsSelected(const QList<Annotation::Pointer> &annotations);
};
