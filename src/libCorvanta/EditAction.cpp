#include "EditAction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace EditAction {

void copyLink(const QUrl &url)
{
    auto *mimeData = new QMimeData;
    mimeData->setUrls({url});
    mimeData->setText(url.toString());
    QGuiApplication::clipboard()->setMimeData(mimeData);
}

} // namespace EditAction
