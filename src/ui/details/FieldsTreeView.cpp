/*
 * Lets a drop of values onto another value reach the model only if the setting waives the question
 * or the user accepts it. dropEvent() decides, and askMerge() checks the target and runs the
 * dialog.
 */
#include "ui/details/FieldsTreeView.h"

#include <QDropEvent>
#include <QScopedPointer>
#include <QSplitter>

#include "shared/settings/Settings.h"
#include "ui/lists/MergeFiltersDialog.h"

FieldsTreeView::FieldsTreeView(QSplitter *parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
}

void FieldsTreeView::dropEvent(QDropEvent *event)
{
    // With the setting on, askMerge() is not called at all, so its checks of the target are
    // skipped too.
    if (Settings::global()->value(Settings::General_MergeWithoutWarning).toBool()
        || askMerge(event)) {
        QAbstractItemView::dropEvent(event);
        return;
    }
    event->ignore();
}

bool FieldsTreeView::askMerge(QDropEvent *event)
{
    const QModelIndex target = indexAt(event->pos());
    if (!currentIndex().isValid() || !target.isValid()
        || !(model()->flags(target) & Qt::ItemIsDropEnabled))
        return false;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // A value cannot be merged into itself.
    if (selected.contains(target))
        return false;

    // The values are user text shown as rich text, so they are escaped.
    QString sources;
    for (const QModelIndex &index : selected)
        sources += QStringLiteral("\"%1\" ,").arg(index.data().toString().toHtmlEscaped());
    // Removes the last separator, a space and a comma: "A" ,"B" , becomes "A" ,"B".
    sources.chop(2);
    const QString targetText
            = QStringLiteral("\"%1\"").arg(target.data().toString().toHtmlEscaped());

    QScopedPointer<MergeFiltersDialog> dialog(new MergeFiltersDialog);
    // Both texts go in with one arg() call, so a value that contains %2 is not itself filled in.
    dialog->setMessage(tr("Rename all instances of %1 to <b>%2</b>?").arg(sources, targetText));
    return dialog->exec() == QDialog::Accepted;
}

#include "moc_FieldsTreeView.cpp"
