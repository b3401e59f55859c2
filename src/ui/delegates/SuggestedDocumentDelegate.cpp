/*
 * Paints one row of suggestions in a single pass from left to right and top to bottom, each part
 * placed from the one before: background, check box, title, then a smaller line of details. The
 * document comes from the index's display value and the box from its check state; a row without a
 * document is left to the base class.
 */
#include "ui/delegates/SuggestedDocumentDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

#include "shared/text/NameParser.h"

namespace SuggestedDocumentLayout {
const int checkBoxLeft = 10;
const int textGap = 10;
const int verticalMargin = 5;
const int rightMargin = 10;
} // namespace SuggestedDocumentLayout

SuggestedDocumentDelegate::SuggestedDocumentDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QString SuggestedDocumentDelegate::authorsAndPublication(const Document::Pointer &document)
{
    QString line;
    // At most three names are written, separated by semicolons; the publication follows after a
    // dash only when there is one.
    NameParser::formatNameList(&line,
                               document->fieldValue<QList<QStringList>>(Document::AuthorsField),
                               NameParser::LastFirstOutput, QStringLiteral("; "), 3);
    const QString publication = document->fieldValue<QString>(Document::PublicationField);
    if (!publication.isEmpty())
        line += QStringLiteral(" - ") + publication;
    return line;
}

QString SuggestedDocumentDelegate::yearSuffix(const Document::Pointer &document)
{
    const int year = document->fieldValue<int>(Document::YearField);
    // The year is padded to four digits, so 850 gives " (0850)"; zero or a negative year counts as
    // unknown and gives an empty string.
    return year > 0 ? QStringLiteral(" (%1)").arg(year, 4, 10, QLatin1Char('0')) : QString();
}

void SuggestedDocumentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    using namespace SuggestedDocumentLayout;
    const auto document = index.data().value<Document::Pointer>();
    if (!document) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A missing check state converts to 0, which is Qt::Unchecked. Both other states count as
    // marked.
    const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    const bool marked = state != Qt::Unchecked;
    const QPalette &palette = option.palette;
    const QRect rect = option.rect;

    painter->save();
    if (marked) {
        painter->fillRect(rect, palette.highlight());
        // A line in the base colour along the bottom edge keeps neighbouring marked rows apart.
        painter->setPen(palette.base().color());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    // Without a widget the application's style draws the box and gives its size.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    const QSize indicator(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget),
                          style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget));
    // Centred vertically: an indicator 13 high in a row 40 high starts 13 below the row's top.
    box.rect = QRect(QPoint(rect.left() + checkBoxLeft,
                            rect.top() + (rect.height() - indicator.height()) / 2),
                     indicator);
    box.state = marked ? QStyle::State_On : QStyle::State_Off;
    // Documents already imported cannot be changed.
    if (state != Qt::PartiallyChecked)
        box.state |= QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);

    // right() is the last pixel inside the box, hence the 1: a box 16 wide at 10 ends at 25, and
    // the text starts at 36.
    const QRect text(QPoint(box.rect.right() + 1 + textGap, rect.top() + verticalMargin),
                     QPoint(rect.right() - rightMargin, rect.bottom() - verticalMargin));
    const QFontMetrics titleMetrics(option.font);
    painter->setFont(option.font);
    painter->setPen(palette.text().color());
    const QRect titleLine(text.topLeft(), QSize(text.width(), titleMetrics.height()));
    painter->drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(document->fieldValue<QString>(Document::TitleField),
                                              Qt::ElideRight, text.width()));

    QFont smaller = option.font;
    smaller.setBold(false);
    // A font set in points has a pixel size of -1, so whichever unit the font uses is the one
    // reduced.
    if (smaller.pixelSize() > 0)
        smaller.setPixelSize(smaller.pixelSize() - 1);
    else
        smaller.setPointSizeF(smaller.pointSizeF() - 1);
    const QFontMetrics smallerMetrics(smaller);
    const QString year = yearSuffix(document);
    // The year's width is set aside before the rest is elided: with 300 pixels and a year of 40,
    // authors and publication get 260. The year is appended afterwards and stays whole.
    const int yearWidth = smallerMetrics.horizontalAdvance(year);
    const QString details = smallerMetrics.elidedText(authorsAndPublication(document),
                                                      Qt::ElideRight, text.width() - yearWidth);
    painter->setFont(smaller);
    painter->setPen(marked ? palette.highlightedText().color() : palette.brightText().color());
    // bottom() is the title's last pixel row, so the details start directly under it.
    const QRect detailsLine(QPoint(text.left(), titleLine.bottom() + 1),
                            QSize(text.width(), smallerMetrics.height()));
    painter->drawText(detailsLine, Qt::AlignLeft | Qt::AlignVCenter, details + year);
    painter->restore();
}

#include "moc_SuggestedDocumentDelegate.cpp"
