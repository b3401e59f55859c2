/*
 * Holds the default hit test and the shared routine that sets a row's actions side by side. The
 * routine rewrites the rectangles in place: it keeps the sizes of the actions around the content
 * and gives the content what remains, or its own size while measuring.
 */
#include "ui/delegates/ItemActionDelegate.h"

#include <QSize>

#include "shared/log/ApplicationLog.h"

ItemActionDelegate::ItemActionDelegate(QObject *parent)
    : QObject(parent)
{ }

bool ItemActionDelegate::hitTest(const QAbstractItemView *, const ViewAction &action,
                                 const QPoint &pos) const
{
    return action.rect.contains(pos);
}

void ItemActionDelegate::layoutHorizontally(QList<ViewAction> &actions, const QSize &size,
                                            const LayoutOption &option) const
{
    int content = -1;
    // Type 0 marks the content in each delegate's own enum. Searching from the end means the last
    // such action counts.
    for (int i = actions.size() - 1; i >= 0; --i) {
        if (actions.at(i).type == 0) {
            content = i;
            break;
        }
    }
    // Without a content action all rectangles stay as the caller set them.
    if (content < 0) {
        LOG << "layoutHorizontally() - Missing content action";
        return;
    }

    // The content's own height counts only while its size is unknown.
    const bool sized = size.width() >= 0 && size.height() >= 0;
    int lineHeight = size.height();
    for (int i = 0; i < actions.size(); ++i) {
        if (i != content || !sized)
            lineHeight = qMax(lineHeight, actions.at(i).rect.height());
    }
    const auto centred = [lineHeight](ViewAction &action, int left) {
        const QSize actionSize = action.rect.size();
        action.rect = QRect(QPoint(left, (lineHeight - actionSize.height()) / 2), actionSize);
    };

    // Example for a 200 x 20 cell without margin or spacing, with a 10-pixel spacer, the content
    // and a 5-pixel gap: the spacer covers x 0 to 9, the gap 195 to 199, and the content gets 10
    // to 194.
    int x = option.margin;
    for (int i = 0; i < content; ++i) {
        centred(actions[i], x);
        x = actions.at(i).rect.right() + 1 + option.spacing;
    }

    ViewAction &contentAction = actions[content];
    if (size.width() <= 0 || size.height() <= 0) {
        // Measuring: the content keeps its size plus one pixel each way.
        const int w = contentAction.rect.width();
        const int h = contentAction.rect.height();
        contentAction.rect = QRect(QPoint(x, 0), QPoint(x + w, h));
        int next = x + w + option.spacing;
        for (int i = content + 1; i < actions.size(); ++i) {
            centred(actions[i], next);
            next = actions.at(i).rect.right() + 1 + option.spacing;
        }
        return;
    }

    int end = size.width() - option.margin - 1;
    // Runs backwards, so the last action touches the right edge and earlier ones line up to its
    // left.
    for (int i = actions.size() - 1; i > content; --i) {
        centred(actions[i], end - actions.at(i).rect.width() + 1);
        end = actions.at(i).rect.left() - 1;
    }
    const int g = content + 1 < actions.size() ? actions.at(content + 1).rect.left()
                                               : size.width() - option.margin;
    // When the neighbours leave no room, the content shrinks to a width of one pixel instead of
    // turning negative.
    contentAction.rect = QRect(QPoint(x, 0), QPoint(x < g ? g - 1 : x, size.height() - 1));
}

#include "moc_ItemActionDelegate.cpp"
