#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;

// Scrolls a row to the top of a view on the event loop's next turn, once
// pending layout changes have been applied, then deletes itself.
class ScrollingHelper : public QObject
{
    Q_OBJECT

public:
    ScrollingHelper(QAbstractItemView *view, const QModelIndex &index);
    static void fire(QAbstractItemView *view, const QModelIndex &index);

private slots:
    void scroll();

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};
