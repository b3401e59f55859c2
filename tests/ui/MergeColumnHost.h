#pragma once

#include "ui/details/DocumentEditor.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"

#include <QHBoxLayout>
#include <QScrollArea>

// The merge check boxes and the document editor side by side in a scroll
// area, as the details pane holds them, the column attached and hidden.
struct MergeColumnHost
{
    explicit MergeColumnHost(QScrollArea *scroll)
    {
        scroll->setWidgetResizable(true);
        auto *host = new QWidget;
        auto *layout = new QHBoxLayout(host);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        column = new DocumentEditorDeduplication;
        editor = new DocumentEditor;
        layout->addWidget(column);
        layout->addWidget(editor);
        scroll->setWidget(host);
        scroll->resize(420, 900);
        column->setDocumentEditor(editor);
        column->setDocumentEditorDeduplicationVisible(false);
    }

    DocumentEditorDeduplication *column;
    DocumentEditor *editor;
};
