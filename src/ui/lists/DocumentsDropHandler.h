#pragma once

#include "ui/lists/GenericDropHandler.h"

// Recognises documents dragged out of the program's own document list.
class DocumentsDropHandler : public GenericDropHandler
{
    Q_OBJECT

public:
    explicit DocumentsDropHandler(QObject *parent);

    bool canHandle(QDropEvent *event) const override;
};
