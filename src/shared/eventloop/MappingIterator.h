#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>

// Walks a list one item per next(): the callback starts asynchronous work for
// the item, and the owner calls next() when that work is done. finished()
// follows the last item.
class MappingIterator : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QVariant &)>;

    explicit MappingIterator(QObject *parent = nullptr);

    void start(const QList<QVariant> &items, const Callback &callback);
    void start(const QStringList &items, const Callback &callback);

    QVariant currentItem() const { return m_currentItem; }

    static QList<QVariant> stringListToVariantList(const QStringList &items);

public slots:
    void next();

signals:
    void finished();

private:
    Callback m_callback;
    QVariant m_currentItem;
    QList<QVariant> m_items;
    int m_index = -1;
};
