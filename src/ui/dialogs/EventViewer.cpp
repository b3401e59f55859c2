/*
 * Lists the rows of an event model in a table and shows the attributes of a clicked row's cell in
 * a second table inside a popover. The attributes travel as a QVariantMap under Qt::UserRole and
 * are copied into a small model that is refilled on each click. Clearing and copying are passed on
 * to the event model, and do nothing while none is set.
 */
#include "EventViewer.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "localData/EventModel.h"
#include "ui/widgets/PopoverWidget.h"

EventViewer::EventViewer(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableView(this))
    , m_popover(new PopoverWidget(PopoverWidget::ParentContainer, this))
    , m_detailsTable(new QTableView)
    , m_detailsModel(new QStandardItemModel(this))
{
    setWindowTitle(tr("Event Viewer"));
    resize(800, 600);

    // Columns as wide as their contents can exceed the viewport; scrolling by whole columns would
    // jump past parts of them.
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    connect(m_table, &QAbstractItemView::clicked, this, &EventViewer::itemClicked);

    auto *clearButton = new QPushButton(tr("Clear"), this);
    connect(clearButton, &QPushButton::clicked, this, &EventViewer::clear);
    auto *copyButton = new QPushButton(tr("Copy"), this);
    connect(copyButton, &QPushButton::clicked, this, &EventViewer::copyToClipboard);
    // The platform's copy key acts as a click on the button, so both go through copyToClipboard().
    copyButton->setShortcut(QKeySequence::Copy);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clearButton);
    buttons->addWidget(copyButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    m_detailsTable->setModel(m_detailsModel);
    m_detailsTable->setFrameShape(QFrame::NoFrame);
    m_detailsTable->setAutoFillBackground(false);
    m_detailsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_detailsTable->horizontalHeader()->setStretchLastSection(true);
    m_detailsTable->verticalHeader()->hide();
    m_detailsTable->setMinimumWidth(500);
    m_popover->setContentWidget(m_detailsTable);
}

// The model is kept as a plain pointer, so its owner has to set another model, or null, here
// before deleting it.
void EventViewer::setModel(EventModel *model)
{
    // Cuts the old model's connection to scrollToBottom(), so that a model no longer shown cannot
    // move the table.
    if (QAbstractItemModel *shown = m_table->model())
        shown->disconnect(m_table);
    m_table->setModel(model);
    m_model = model;
    // Connected after the table has taken the model, so the table's own handling of new rows runs
    // before the scroll to the last one.
    if (model)
        connect(model, &QAbstractItemModel::rowsInserted, m_table, &QTableView::scrollToBottom);
}

void EventViewer::itemClicked(const QModelIndex &index)
{
    // An invalid index, or a cell without such a map, gives an empty map, and the click opens
    // nothing.
    const QVariantMap attributes = index.data(Qt::UserRole).toMap();
    if (attributes.isEmpty())
        return;
    // This removes the header labels along with the rows, so they are set again each time.
    m_detailsModel->clear();
    m_detailsModel->setHorizontalHeaderLabels({tr("Attribute"), tr("Value")});
    // QVariantMap iterates in ascending key order.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        m_detailsModel->appendRow({new QStandardItem(it.key()),
                                   new QStandardItem(it.value().toString())});
    }
    // visualRect() is in viewport coordinates, which is why the viewport and not the table is the
    // anchor.
    m_popover->popup(m_table->viewport(), m_table->visualRect(index), Qt::DownArrow);
}

void EventViewer::clear()
{
    if (m_model)
        m_model->clear();
}

void EventViewer::copyToClipboard()
{
    // Before the first setModel() the table has no selection model either, so this check covers
    // both uses below.
    if (!m_model)
        return;
    // The clipboard takes ownership of the MIME data.
    QGuiApplication::clipboard()->setMimeData(
            m_model->mimeData(m_table->selectionModel()->selectedIndexes()));
}

#include "moc_EventViewer.cpp"
