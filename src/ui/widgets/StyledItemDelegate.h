#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Base of the program's item delegates: the platform's smaller font, the
// brush for selected text that suits the widget style, and backgrounds that
// select and hover whole rows in table views.
class StyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Roles {
        // The row is a group header of a source-list tree.
        GroupHeaderRole = 9256,
        // The row lies under such a header.
        GroupChildRole = 9257
    };

    explicit StyledItemDelegate(QObject *parent = nullptr);

    void setDrawBackground(bool draw) { m_drawBackground = draw; }
    bool drawBackground() const { return m_drawBackground; }

    static QBrush highlightedText(const QStyleOptionViewItem &option);
    static QStyle *styleForOption(const QStyleOptionViewItem &option);
    static const QWidget *widgetForOption(const QStyleOptionViewItem &option);
    static void updateOptionForWholeRowSelection(QStyleOptionViewItem *option,
                                                 const QWidget *widget, const QModelIndex &index);

    // Public, so that headers sizing rows through the delegate see options
    // as the view would.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    // The cell's background (nothing while switched off); public, so that a
    // delegate stacking others paints it once for all of them.
    virtual void drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const;

private:
    bool m_drawBackground = true;
    bool m_useSmallFont = false;
    QFont m_smallFont;
};
