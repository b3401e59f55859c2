#pragma once

#include <QAbstractTableModel>
#include <QSharedPointer>
#include <QStringList>

class NetworkLogger;

// The requests of a network logger as a table: path, status, duration and
// response size. Qt::UserRole gives the logger's entry index of a row.
class NetworkLoggerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    NetworkLoggerModel(const QSharedPointer<NetworkLogger> &logger, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private slots:
    void entryAdded(int index);
    void entryUpdated(int index);
    void entriesCleared();

private:
    QSharedPointer<NetworkLogger> m_logger;
    QStringList m_headers;
};
