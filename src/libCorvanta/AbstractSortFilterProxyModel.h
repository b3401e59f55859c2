#pragma once

#include <QSortFilterProxyModel>

// The common base of the program's sort and filter proxies over item models;
// behaves as QSortFilterProxyModel.
class AbstractSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit AbstractSortFilterProxyModel(QObject *parent = nullptr);
    ~AbstractSortFilterProxyModel() override;
};
