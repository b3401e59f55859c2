#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "data/DocumentEnums.h"

// The narrow column of merge check boxes beside the document editor; the
// editor reports where its field and file rows sit through the two records.
class DocumentEditorDeduplication : public QWidget
{
    Q_OBJECT

public:
    struct DocumentFieldPosition
    {
        DocumentEnums::Field field = DocumentEnums::NullField;
        int y = 0;
    };

    struct DocumentFilePosition
    {
        QString hash;
        int y = 0;
    };

    explicit DocumentEditorDeduplication(QWidget *parent = nullptr);
};
