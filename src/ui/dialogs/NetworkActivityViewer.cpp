/*
 * Lists the requests that a logger records, with a filter and a popover for the details. Replies
 * started by the shared NetworkAccess go to m_logger; NetworkLoggerModel presents its entries,
 * m_filterModel filters them and the table shows the result. Switching logging on or off also
 * switches the saving of bodies in the shared access object. A click on a row leads back through
 * the filter to the logger's entry.
 */
#include "ui/dialogs/NetworkActivityViewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "network/NetworkAccess.h"
#include "network/NetworkLogger.h"
#include "network/NetworkLoggerModel.h"
#include "network/NetworkRequestView.h"
#include "ui/widgets/PopoverWidget.h"

NetworkActivityViewer::NetworkActivityViewer(QWidget *parent)
    : QDialog(parent)
    , m_logger(new NetworkLogger)
    , m_networkAccess(NetworkAccess::sharedNetworkAccess())
{
    connect(m_networkAccess, &NetworkAccess::replyStarted, m_logger.data(), &NetworkLogger::track);
    setWindowTitle(tr("Network Activity"));
    auto *layout = new QVBoxLayout(this);

    m_filterModel = new QSortFilterProxyModel(this);
    m_filterModel->setSourceModel(new NetworkLoggerModel(m_logger, this));
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);

    auto *topRow = new QHBoxLayout;
    m_loggingCheckBox = new QCheckBox(tr("Enable network activity logging"), this);
    connect(m_loggingCheckBox, &QCheckBox::toggled, this,
            &NetworkActivityViewer::setLoggingEnabled);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setPlaceholderText(tr("Filter..."));
    connect(m_filterEdit, &QLineEdit::textChanged, this, &NetworkActivityViewer::setFilter);
    m_clearButton = new QPushButton(tr("Clear"), this);
    connect(m_clearButton, &QPushButton::clicked, m_logger.data(), &NetworkLogger::clear);
    topRow->addWidget(m_loggingCheckBox);
    topRow->addWidget(m_filterEdit);
    topRow->addStretch();
    topRow->addWidget(m_clearButton);

    m_table = new QTableView(this);
    m_table->setModel(m_filterModel);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_table, &QTableView::clicked, this, &NetworkActivityViewer::itemClicked);
    layout->addLayout(topRow);
    layout->addWidget(m_table);
    m_table->horizontalHeader()->resizeSection(0, 400);
    resize(800, 480);

    m_requestView = new NetworkRequestView;
    m_popover = new PopoverWidget(PopoverWidget::WindowContainer, this);
    m_popover->setContentWidget(m_requestView);
    m_popover->resize(640, 480);
}

NetworkActivityViewer::~NetworkActivityViewer() = default;

void NetworkActivityViewer::setLoggingEnabled(bool enabled)
{
    // setChecked() emits toggled() when the state changes and so enters this function again. The
    // inner call finds the box already set and emits nothing, so the recursion ends there and the
    // outer call repeats the same two settings.
    m_loggingCheckBox->setChecked(enabled);
    m_logger->setEnabled(enabled);
    m_networkAccess->setSaveRequestAndReplyBodies(enabled);
}

void NetworkActivityViewer::setFilter(const QString &filter)
{
    // The pattern is compared with column 0, the proxy's default, and may match anywhere in its
    // text; an empty pattern lets every row through.
    m_filterModel->setFilterWildcard(filter);
}

void NetworkActivityViewer::itemClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (m_shownRow.hasValue() && m_shownRow.value() == index.row()) {
        m_popover->dismiss();
        m_shownRow.clear();
        return;
    }
    // index belongs to the filter model, so its row is not the logger's position. If the filter
    // leaves entries 4 and 9, the second is in row 1 but still carries 9 under Qt::UserRole.
    const int entry = index.data(Qt::UserRole).toInt();
    m_requestView->setEntry(m_logger->entryAt(entry));
    // visualRect() is in the viewport's coordinates, so the viewport is passed with it and not the
    // table.
    m_popover->popup(m_table->viewport(), m_table->visualRect(index), Qt::UpArrow);
    m_shownRow = index.row();
}

#include "moc_NetworkActivityViewer.cpp"
