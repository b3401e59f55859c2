/*
 * Fills the clipboard with links and sends edit commands to the focused widget. A command is
 * looked up by slot name in the widget's meta-object, so widgets need no common interface for it.
 */
#include "EditAction.h"

#include <QApplication>
#include <QClipboard>
#include <QMetaMethod>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace EditAction {

void copyLink(const QUrl &url)
{
    auto *mimeData = new QMimeData;
    mimeData->setUrls({url});
    mimeData->setText(url.toString());
    // The clipboard takes ownership of the data object.
    QGuiApplication::clipboard()->setMimeData(mimeData);
}

bool performAction(Action action, QObject *window)
{
    // Indexed by the enum's value, so the order must follow Action: Paste is 2 and gives
    // "paste()".
    static const char *const commandSlots[] = {"cut()", "copy()", "paste()", "selectAll()"};
    if (action < Cut || action > SelectAll)
        return false;
    QWidget *focus = QApplication::focusWidget();
    auto *windowWidget = qobject_cast<QWidget *>(window);
    // A focused widget of another window never takes this window's command.
    if (!focus || !windowWidget || focus->window() != windowWidget->window())
        return false;
    const QMetaObject *meta = focus->metaObject();
    const int index = meta->indexOfMethod(commandSlots[action]);
    if (index < 0)
        return false;
    return meta->method(index).invoke(focus, Qt::DirectConnection);
}

} // namespace EditAction
