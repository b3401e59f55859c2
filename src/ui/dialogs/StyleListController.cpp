#include "StyleListController.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>

#include "ui/dialogs/CitationStyleDelegate.h"
#include "citationFormat/CslStyles.h"
#include "ui/dialogs/StyleContextMenu.h"

StyleListController::StyleListController(QAbstractItemView *view, StyleContextMenu *menu,
                                         QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_menu(menu)
{
    m_view->viewport()->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            &StyleListController::showContextMenu);
    m_view->setAcceptDrops(true);
    m_view->viewport()->setAcceptDrops(true);
}

void StyleListController::showContextMenu(QPoint point)
{
    if (!m_menu)
        return;
    m_menu->setModelIndex(m_view->indexAt(point));
    m_menu->exec(m_view->viewport()->mapToGlobal(point));
}

void StyleListController::closeEditWidget()
{
    if (auto *delegate = qobject_cast<CitationStyleDelegate *>(m_view->itemDelegate()))
        delegate->closeEditWidget();
}

bool StyleListController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        handleDragEvent(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent();
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool StyleListController::handleDragEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")) || data->urls().size() != 1) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void StyleListController::dropEvent(QDropEvent *event)
{
    // Which URLs install is the dialog's decision, not the list's.
    if (handleDragEvent(event))
        emit installStyleFromUrl(CorvantaUrl(event->mimeData()->urls().first().toString()));
}

void StyleListController::mouseDoubleClickEvent()
{
    // The selected row, not the one under the pointer.
    const QModelIndexList selected = m_view->selectionModel()
            ? m_view->selectionModel()->selectedIndexes()
            : QModelIndexList();
    if (!selected.isEmpty())
        useStyle(selected.first());
}

void StyleListController::useStyle(const QModelIndex &index)
{
    auto info = index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    info.status = CslStyles::SelectedStatus;
    // Only a style found by a repository search is fetched first.
    if ((info.updateAvailable || !info.visible) && info.origin == 0)
        info.updateRequested = true;
    m_view->model()->setData(index, QVariant::fromValue(info), styleInformationRole);
    closeEditWidget();
}

#include "moc_StyleListController.cpp"
