#pragma once

#include <QObject>
#include <QVariant>

#include "data/DocumentEnums.h"
#include "ui/lists/DocumentsView.h"

// Writes one field value into every document selected in the documents view:
// the window's mark commands (read, favourite, needs review) go through it.
class SelectedDocumentsMapper : public QObject
{
    Q_OBJECT

public:
    explicit SelectedDocumentsMapper(DocumentsView *view);

    template<typename T>
    void setFieldValue(DocumentEnums::Field field, const T &value)
    {
        const QList<Document::Pointer> documents = m_view->selectedDocuments();
        for (const Document::Pointer &document : documents)
            document->setFieldValue(field, QVariant(value));
    }

private:
    DocumentsView *m_view;
};
