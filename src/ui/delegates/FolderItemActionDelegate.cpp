/*
 * Builds, paints and handles the row actions of a collections tree. The order of the list made in
 * layoutActions decides the placement: what precedes the content goes to its left, what follows it
 * goes to the right edge. One hash of busy collections is shared by the layout, which adds a
 * spinner for each collection in it, and by the activity methods, which fill it and start and stop
 * the single throbber that draws all spinners. Collections are watched while they are in the hash,
 * so that a removed one leaves it.
 */
#include "ui/delegates/FolderItemActionDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>

#include "data/FiltersModel.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/SpacerEntry.h"
#include "libCorvanta/MacStyle.h"
#include "shared/system/Platform.h"
#include "ui/delegates/CountAction.h"
#include "ui/widgets/StyledItemDelegate.h"
#include "ui/widgets/Throbber.h"

// Outside any namespace: the resource's registration function is global.
static void initFolderItemActionDelegateResources()
{
    // The lambda runs on the first call only, so creating several delegates registers the icons
    // once.
    static const bool registered = [] {
        Q_INIT_RESOURCE(delegateIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

int itemLevel(const QModelIndex &index)
{
    int level = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++level;
    return level;
}

FolderItemActionDelegate::FolderItemActionDelegate(QObject *parent)
    : ItemActionDelegate(parent)
    , m_throbber(new Throbber(this))
{
    initFolderItemActionDelegateResources();
}

QList<ViewAction> FolderItemActionDelegate::layoutActions(const QModelIndex &index,
                                                          const QSize &size,
                                                          const QRect &rect) const
{
    QList<ViewAction> actions;
    Filter *filter = FiltersModel::filter(index);
    // Spacer entries return before the indentation and the layout step, so their content covers
    // the whole size passed in.
    if (qobject_cast<SpacerEntry *>(filter)) {
        ViewAction content(index, ContentAction, ViewAction::DisplayOnly);
        content.rect = QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
        actions.append(content);
        return actions;
    }

    addMacBranchIndicator(actions, index, rect);

    // This rectangle matters while measuring. In a real cell layoutHorizontally replaces it with
    // the room left between the neighbours.
    ViewAction content(index, ContentAction, ViewAction::DisplayOnly);
    content.rect = QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
    actions.append(content);

    // A collection that is not in the hash reads as 0 and gets no spinner.
    if (m_activityCounts.value(filter) > 0) {
        ViewAction spinner(index, SpinnerAction, ViewAction::DisplayOnly);
        spinner.rect = QRect(0, 0, 16, 16);
        spinner.animated = true;
        actions.append(spinner);
    }

    const auto *folder = qobject_cast<Folder *>(filter);
    if (folder && folder->unreadCount() > 0
        && folder->accessType() == SyncedFilter::SubscribedAccess) {
        actions.append(CountAction(index, UnreadBadgeAction, ViewAction::DisplayOnly,
                                   index.data(FiltersModel::UnreadCountRole).toInt()));
    }

    const auto *group = qobject_cast<Group *>(filter);
    if (group && group->isFrozen()) {
        ViewAction warning(index, FrozenGroupAction, ViewAction::Clickable);
        warning.rect = QRect(0, 0, 16, 16);
        actions.append(warning);
    }

    // Last in the list, so it ends up at the right edge and keeps badges and icons 5 pixels away
    // from it.
    ViewAction gap(index, SpacerAction, ViewAction::DisplayOnly);
    gap.rect = QRect(0, 0, 5, 16);
    actions.append(gap);

    // The cell's size is passed, not the content's: a null rect gives 0 x 0, which puts
    // layoutHorizontally into its measuring mode.
    layoutHorizontally(actions, rect.size(), LayoutOption());
    return actions;
}

// The arrow takes its 11 pixels out of the indentation, so rows of one level start their content
// at the same x. At level 2 a row without children gets a spacer of 11 * 2 + 10 = 32; one with
// children gets a spacer of 21 and an arrow of 11.
void FolderItemActionDelegate::addMacBranchIndicator(QList<ViewAction> &actions,
                                                     const QModelIndex &index,
                                                     const QRect &rect) const
{
    const int level = itemLevel(index);
    int indent = index.parent().isValid() ? 11 * level + 10 : 10;
    // Top-level rows never fold, children or not.
    const bool arrow = level > 0 && index.model() && index.model()->hasChildren(index);
    if (arrow)
        indent -= 11;

    ViewAction spacer(index, SpacerAction, ViewAction::DisplayOnly);
    // One pixel high, so the spacer does not raise the line height.
    spacer.rect = QRect(0, 0, indent, 1);
    actions.append(spacer);

    if (arrow) {
        ViewAction branch(index, BranchAction, ViewAction::Clickable);
        // Just the size survives, 11 pixels by the cell height; layoutHorizontally sets the
        // position anew.
        branch.rect = QRect(QPoint(indent, 0), QPoint(indent + 10, rect.height() - 1));
        branch.cursorShape = Qt::ArrowCursor;
        actions.append(branch);
    }
}

// Draws one action at its rectangle, which is relative to the cell because the caller has moved
// the painter's origin there. Content and spacer types fall through to the default and draw
// nothing here.
void FolderItemActionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const ViewAction &action) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColor = selected ? StyledItemDelegate::highlightedText(option).color()
                                      : option.palette.brush(QPalette::Text).color();
    const bool macStyling = Platform::stylingOperatingSystem() == Platform::Mac;

    switch (action.type) {
    case SpinnerAction:
        m_throbber->draw(painter, action.rect, textColor);
        break;
    case UnreadBadgeAction: {
        const QString count = action.index.data(FiltersModel::UnreadCountRole).toString();
        // The Mac branch changes font, pen, brush and render hint, which must not leak into the
        // next action.
        painter->save();
        if (macStyling) {
            const QColor badge(130, 151, 190);
            // Selection swaps the two colours: a white badge with a blue number instead of a blue
            // badge with a white one.
            const QColor number = selected ? badge : QColor(Qt::white);
            painter->setFont(QFont(QStringLiteral("Lucida Grande"), 10, QFont::Bold));
            painter->setPen(Qt::NoPen);
            painter->setBrush(selected ? QColor(Qt::white) : badge);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->drawRoundedRect(action.rect, 6, 6, Qt::AbsoluteSize);
            painter->setPen(QPen(number, 1));
            painter->drawText(action.rect, Qt::AlignHCenter | Qt::AlignBottom, count);
        } else {
            painter->setPen(QPen(textColor, 1));
            painter->drawText(action.rect, Qt::AlignCenter, QStringLiteral("(%1)").arg(count));
        }
        painter->restore();
        break;
    }
    case FrozenGroupAction:
        painter->drawPixmap(action.rect,
                            QPixmap(QStringLiteral(":/icons/16x16/actions/exclamation.png")));
        break;
    case BranchAction:
        if (macStyling) {
            Corvanta::MacStyle::drawTreeViewBranch(painter, action.rect, option.state);
        } else {
            QStyleOptionViewItem branch(option);
            branch.rect = action.rect;
            // Only rows with children get an arrow, so the style is told so.
            branch.state |= QStyle::State_Children;
            const QWidget *widget = StyledItemDelegate::widgetForOption(option);
            // Without a widget in the option the application's style stands in.
            QStyle *style = widget ? widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, widget);
        }
        break;
    default:
        break;
    }
}

void FolderItemActionDelegate::actionClicked(const QAbstractItemView *, const ViewAction &action,
                                             const QPoint &)
{
    if (action.type == BranchAction)
        emit toggleBranch(action.index);
}

void FolderItemActionDelegate::incrementActivityIndicator(Filter *filter)
{
    if (!filter)
        return;
    // Tested before the insert below, since only the step from no busy collection to the first one
    // may start the throbber.
    if (m_activityCounts.isEmpty())
        m_throbber->start();
    // Connecting on the first start only keeps repeated starts from stacking up duplicate
    // connections.
    if (!m_activityCounts.contains(filter)) {
        connect(filter, &Filter::removalRequested, this, &FolderItemActionDelegate::filterRemoved);
        // A collection deleted without a removal request must not stay
        // behind as a dangling key.
        connect(filter, &QObject::destroyed, this, &FolderItemActionDelegate::forgetFilter);
    }
    m_activityCounts.insert(filter, 1);
    if (qobject_cast<Group *>(filter))
        filter->update();
}

void FolderItemActionDelegate::decrementActivityIndicator(Filter *filter)
{
    if (!filter)
        return;
    // A stored count is 1, so one call brings it to 0 and drops the entry. A collection that was
    // never started gives -1 and takes the same branch, where the removal does nothing.
    const int count = m_activityCounts.value(filter) - 1;
    if (count <= 0) {
        // Cuts every connection from this collection to the delegate, including both made when it
        // was marked busy. The next start makes them again.
        disconnect(filter, nullptr, this, nullptr);
        m_activityCounts.remove(filter);
    } else {
        m_activityCounts.insert(filter, count);
    }
    if (m_activityCounts.isEmpty())
        m_throbber->stop();
    filter->update();
}

void FolderItemActionDelegate::decrementAllActivityIndicators()
{
    // A copy of the keys is walked, because each call removes its entry from the hash.
    const QList<Filter *> filters = m_activityCounts.keys();
    for (Filter *filter : filters)
        decrementActivityIndicator(filter);
}

// Unlike the decrement it does not call update() on the collection, which may be on its way out.
void FolderItemActionDelegate::disconnectFilter(Filter *filter)
{
    disconnect(filter, nullptr, this, nullptr);
    m_activityCounts.remove(filter);
}

void FolderItemActionDelegate::filterRemoved()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot has no
    // effect.
    if (auto *filter = qobject_cast<Filter *>(sender()))
        disconnectFilter(filter);
}

// destroyed comes from the QObject destructor, when the Filter part is already gone and a
// qobject_cast would give null. Qt drops the connections itself, so removing the key is enough.
void FolderItemActionDelegate::forgetFilter(QObject *filter)
{
    // Only the address is used: the object is being destroyed.
    m_activityCounts.remove(static_cast<Filter *>(filter));
}

#include "moc_FolderItemActionDelegate.cpp"
