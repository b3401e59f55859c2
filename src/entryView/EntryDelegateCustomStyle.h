#pragma once

#include <QCommonStyle>
#include <QMargins>

// Draws item-view cell contents (check box, icon, text) inside inner
// margins, without background or focus frame.
class EntryDelegateCustomStyle : public QCommonStyle
{
    Q_OBJECT

public:
    explicit EntryDelegateCustomStyle(QObject *parent = nullptr);

    void setItemViewItemMargins(const QMargins &margins) { m_margins = margins; }
    QMargins itemViewItemMargins() const { return m_margins; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;

private:
    QMargins m_margins;
};
