/*
 * Presents the logger's entries as a flat table without a copy of its own. Row numbers equal the
 * logger's entry indexes, and cell values are worked out from the entry on each call. The logger's
 * three signals are passed on as row insertion, data change and reset, so views follow the logger
 * without polling.
 */
#include "network/NetworkLoggerModel.h"

#include "network/NetworkError.h"
#include "network/NetworkLogger.h"

NetworkLoggerModel::NetworkLoggerModel(const QSharedPointer<NetworkLogger> &logger, QObject *parent)
    : QAbstractTableModel(parent)
    , m_logger(logger)
    , m_headers({tr("Path"), tr("Status"), tr("Duration"), tr("Response Size")})
{
    connect(logger.data(), &NetworkLogger::requestStarted, this, &NetworkLoggerModel::entryAdded);
    connect(logger.data(), &NetworkLogger::requestFinished, this,
            &NetworkLoggerModel::entryUpdated);
    connect(logger.data(), &NetworkLogger::cleared, this, &NetworkLoggerModel::entriesCleared);
}

int NetworkLoggerModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_logger->entryCount();
}

int NetworkLoggerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.count();
}

QVariant NetworkLoggerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_headers.count())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant NetworkLoggerModel::data(const QModelIndex &index, int role) const
{
    // Guards entryAt(), which needs an index within the list, against a row that is gone after a
    // clear.
    if (index.row() < 0 || index.row() >= m_logger->entryCount())
        return QVariant();
    if (role == Qt::UserRole)
        return index.row();
    if (role != Qt::DisplayRole)
        return QVariant();
    const NetworkLogger::Entry entry = m_logger->entryAt(index.row());
    switch (index.column()) {
    case 0:
        return QStringLiteral("%1 %2").arg(
                entry.operation, NetworkError::abbreviatedPathAndQuery(entry.request.url()));
    case 1:
        // The error text comes first because an entry that has one also has status 0, which would
        // say less. A running entry has neither and shows dots.
        if (!entry.errorString.isEmpty())
            return entry.errorString;
        if (entry.status.hasValue())
            return entry.status.value();
        return QStringLiteral("...");
    case 2:
        if (!entry.status.hasValue())
            return QStringLiteral("Started at ") + entry.startTime.toString(Qt::TextDate);
        // Milliseconds as a number; endTime is set together with status, so it is valid here.
        return entry.startTime.msecsTo(entry.endTime);
    case 3:
        // Stays empty while the request runs, and also afterwards if the logger could not read the
        // body without consuming it.
        if (entry.responseBody.hasValue())
            return entry.responseBody.value().size();
        return QVariant();
    default:
        break;
    }
    return QVariant();
}

void NetworkLoggerModel::entryAdded(int index)
{
    beginInsertRows(QModelIndex(), index, index);
    endInsertRows();
}

void NetworkLoggerModel::entryUpdated(int index)
{
    // The whole row is announced because status, duration and size are filled in by the same
    // finish.
    emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

void NetworkLoggerModel::entriesCleared()
{
    beginResetModel();
    endResetModel();
}

#include "moc_NetworkLoggerModel.cpp"
