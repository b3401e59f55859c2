#pragma once

#include <QStyleOptionHeader>

#include "entryView/EntryColumnInfo.h"

class QHeaderView;
class QPainter;
class QTableView;
class QWidget;

// Paints one header section of an entry table. Owned by the provider that
// made it.
class EntryHeaderDelegate
{
public:
    EntryHeaderDelegate() = default;
    virtual ~EntryHeaderDelegate();
    EntryHeaderDelegate(const EntryHeaderDelegate &) = delete;
    EntryHeaderDelegate &operator=(const EntryHeaderDelegate &) = delete;

    virtual void paintSection(QPainter *painter, const QStyleOptionHeader &option,
                              const EntryColumnInfo &column, int section)
            = 0;
    // The header height it needs.
    virtual int height() = 0;

    void init(QWidget *parent, QTableView *view);
    QHeaderView *header() const { return m_header; }

    // Paints the section as the header would, with the style-sheet class given.
    void paintDefault(QPainter *painter, const QStyleOptionHeader &option,
                      const QString &styleClass);
    void paintDefaultBackground(QPainter *painter, const QStyleOptionHeader &option,
                                const QString &styleClass);

protected:
    virtual void onInit(QWidget *parent, QTableView *view) = 0;

private:
    QHeaderView *m_header = nullptr;
};
