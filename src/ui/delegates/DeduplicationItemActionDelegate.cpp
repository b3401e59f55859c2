#include "ui/delegates/DeduplicationItemActionDelegate.h"

DeduplicationItemActionDelegate::DeduplicationItemActionDelegate(QObject *parent)
    : ItemActionDelegate(parent)
{ }

Document::Pointer DeduplicationItemActionDelegate::documentForIndex(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return Document::Pointer();
    return index.data(Qt::UserRole + 1).value<Document::Pointer>();
}

QList<ViewAction> DeduplicationItemActionDelegate::layoutActions(const QModelIndex &index,
                                                                 const QSize &size,
                                                                 const QRect &) const
{
    QList<ViewAction> actions;
    const QRect icon(QPoint(size.width() / 2 - 8, size.height() / 2 - 8),
                     QPoint(size.width() / 2 + 7, size.height() / 2 + 7));
    if (actionInColumn(ExpandAction, index.column()) && !index.parent().isValid()) {
        ViewAction action(index, ExpandAction, ViewAction::Clickable);
        action.rect = icon;
        action.cursorShape = Qt::ArrowCursor;
        actions.append(action);
    }
    if (actionInColumn(OpenFileAction, index.column())) {
        const Document::Pointer document = documentForIndex(index);
        if (document && !document->files().isEmpty()) {
            ViewAction action(index, OpenFileAction, ViewAction::Clickable);
            action.rect = icon;
            action.toolTip = tr("Open File");
            action.cursorShape = Qt::PointingHandCursor;
            actions.append(action);
        }
    }
    ViewAction content(index, ContentAction, ViewAction::DisplayOnly);
    content.rect = QRect(0, 0, size.width(), size.height());
    content.cursorShape = Qt::PointingHandCursor;
    actions.append(content);
    return actions;
}

void DeduplicationItemActionDelegate::paint(QPainter *, const QStyleOptionViewItem &,
                                            const ViewAction &) const
{
    // The row painter draws the arrow and the icon.
}

void DeduplicationItemActionDelegate::actionClicked(const QAbstractItemView *,
                                                    const ViewAction &action, const QPoint &)
{
    const QModelIndex index = action.index;
    const Document::Pointer document = documentForIndex(index);
    if (action.type == ExpandAction)
        emit expand(index);
    else if (action.type == OpenFileAction)
        emit openFile(document);
}

bool DeduplicationItemActionDelegate::hitTest(const QAbstractItemView *view,
                                              const ViewAction &action, const QPoint &pos) const
{
    return ItemActionDelegate::hitTest(view, action, pos);
}

#include "moc_DeduplicationItemActionDelegate.cpp"
