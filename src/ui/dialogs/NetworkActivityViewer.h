#pragma once

#include "shared/utils/Option.h"

#include <QDialog>
#include <QModelIndex>
#include <QSharedPointer>

class NetworkAccess;
class NetworkLogger;
class NetworkRequestView;
class PopoverWidget;
class QCheckBox;
class QPushButton;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

// The debug console's list of the shared access manager's requests while
// logging is on: filterable by path, each row's request and response shown
// in a popover.
class NetworkActivityViewer : public QDialog
{
    Q_OBJECT

public:
    explicit NetworkActivityViewer(QWidget *parent = nullptr);
    ~NetworkActivityViewer() override;

    QTableView *table() const { return m_table; }
    PopoverWidget *popover() const { return m_popover; }
    NetworkRequestView *requestView() const { return m_requestView; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    QPushButton *clearButton() const { return m_clearButton; }

public slots:
    void setLoggingEnabled(bool enabled);

private slots:
    void itemClicked(const QModelIndex &index);
    void setFilter(const QString &filter);

private:
    QSharedPointer<NetworkLogger> m_logger;
    NetworkAccess *m_networkAccess;
    QCheckBox *m_loggingCheckBox;
    QLineEdit *m_filterEdit;
    QPushButton *m_clearButton;
    QSortFilterProxyModel *m_filterModel;
    QTableView *m_table;
    NetworkRequestView *m_requestView;
    PopoverWidget *m_popover;
    Option<int> m_shownRow;
};
