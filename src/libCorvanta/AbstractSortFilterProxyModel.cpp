/*
 * Hands the parent to QSortFilterProxyModel and adds no sorting or filtering of its own.
 */
#include "libCorvanta/AbstractSortFilterProxyModel.h"

AbstractSortFilterProxyModel::AbstractSortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

AbstractSortFilterProxyModel::~AbstractSortFilterProxyModel() = default;

#include "moc_AbstractSortFilterProxyModel.cpp"
