#pragma once

#include <QList>
#include <QUrl>

#include "ui/lists/GenericDropHandler.h"

// Turns dropped files and links into an import; the receiver of
// importFromUrls starts it.
class ImportDropHandler : public GenericDropHandler
{
    Q_OBJECT

public:
    explicit ImportDropHandler(QObject *parent);

    bool canHandle(QDropEvent *event) const override;
    GenericDropHandler::Result handle(QDropEvent *event) const override;

signals:
    // The referrer tells the import how the items arrived ("DragAndDrop").
    void importFromUrls(QList<QUrl> urls, QString referrer) const;
};
