#pragma once

#include <QIcon>

#include "entryView/EntryHeaderDelegate.h"

// Draws a header section of the document list: the column's title, left or
// right aligned, and an optional centred icon; the column id becomes the
// section's style class.
class BasicHeaderDelegate : public EntryHeaderDelegate
{
public:
    BasicHeaderDelegate(bool alignRight, const QString &iconPath);
    ~BasicHeaderDelegate() override;

    void paintSection(QPainter *painter, const QStyleOptionHeader &option,
                      const EntryColumnInfo &column, int section) override;
    int height() override;

    bool alignRight() const { return m_alignRight; }
    QIcon icon() const { return m_icon; }

protected:
    void onInit(QWidget *parent, QTableView *view) override;

private:
    bool m_alignRight;
    QIcon m_icon;
};
