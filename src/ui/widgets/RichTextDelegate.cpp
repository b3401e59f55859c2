/*
 * Draws and measures item cells whose text is simple markup. paint() splits the cell with
 * layoutItem(), then draws the decoration and the text; getTextItem() fetches the parsed text from
 * a cache and works out where its lines go. Eliding, selection colour and highlights are applied
 * to a copy, so one cached text serves many paints. sizeHint() uses the same text cache for
 * wrapped rows and keeps its results in two further caches. The caches are mutable because
 * painting and measuring are const.
 */
#include "ui/widgets/RichTextDelegate.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTextCharFormat>

#include "libCorvanta/CocoaTextPainter.h"
#include "libCorvanta/MacStyle.h"
#include "shared/text/ShownText.h"
#include "shared/xml/XmlUtils.h"
#include "ui/widgets/ItemViewEditState.h"

// Entries are inserted with cost 1, so each cache holds up to 100 of them before the least
// recently used are dropped.
RichTextDelegate::RichTextDelegate(QObject *parent)
    : StyledItemDelegate(parent)
    , m_layoutCache(100)
    , m_textCache(100)
{ }

void RichTextDelegate::setIndentation(double firstLine, double otherLines)
{
    m_firstLineIndentation = firstLine;
    m_otherLinesIndentation = otherLines;
    // cachedText() sets the indentation only when it parses a text, so texts made earlier would
    // keep the old values. Clearing deletes them, and pointers got from getTextItem() are invalid
    // afterwards.
    m_textCache.clear();
    // Wrapped heights depend on the indentation too.
    m_layoutCache.clear();
}

// Highlights are put on a copy at paint time, so no cache has to be cleared. The delegate does not
// ask for a repaint; the view has to.
void RichTextDelegate::setHighlightedPhrases(const QStringList &phrases)
{
    m_highlighter.setHighlightedPhrases(phrases);
}

QStringList RichTextDelegate::highlightedPhrases() const
{
    return m_highlighter.highlightedPhrases();
}

void RichTextDelegate::setHighlighter(const FormattedTextHighlighter &highlighter)
{
    m_highlighter = highlighter;
}

FormattedTextHighlighter RichTextDelegate::highlighter() const
{
    return m_highlighter;
}

int RichTextDelegate::itemDisplayHints(const QModelIndex &index)
{
    // An item without this role yields 0, meaning no hints: its text wraps.
    return index.data(DisplayHintsRole).toInt();
}

void RichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    drawBackground(painter, option, index);
    // The state is saved because the font, pen and brush change below and drawRichText() also
    // moves the origin. The text is therefore drawn last, just before restore().
    painter->save();
    painter->setFont(option.font);
    QRect decorationRect;
    QRect textRect;
    layoutItem(option, index, &decorationRect, &textRect);
    drawDecoration(painter, option, index, decorationRect);
    drawRichText(painter, option, index, textRect);
    painter->restore();
}

void RichTextDelegate::layoutItem(const QStyleOptionViewItem &option, const QModelIndex &index,
                                  QRect *decorationRect, QRect *textRect) const
{
    const int margin = styleForOption(option)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                           option.widget);
    *textRect = option.rect;
    // Without a decoration the text gets the whole cell.
    if (index.data(Qt::DecorationRole).isNull()) {
        *decorationRect = QRect();
        return;
    }
    // The icon's strip has the focus margin on both sides. With a margin of 3 and an icon 16 wide
    // it is 22: in a cell from 0 to 199, a left icon leaves the text 22 to 199, a right one 0 to
    // 177.
    const int strip = 2 * margin + option.decorationSize.width();
    QRect area;
    switch (option.decorationPosition) {
    case QStyleOptionViewItem::Left:
        area = QRect(option.rect.left(), option.rect.top(), strip, option.rect.height());
        textRect->setLeft(textRect->left() + strip);
        break;
    case QStyleOptionViewItem::Right:
        area = QRect(option.rect.right() + 1 - strip, option.rect.top(), strip,
                     option.rect.height());
        textRect->setRight(textRect->right() - strip);
        break;
    default:
        break;
    }
    *decorationRect = QStyle::alignedRect(option.direction, option.decorationAlignment,
                                          option.decorationSize, area);
    if (index.data(GroupChildRole).toBool()) {
        // Rows under a group header put their icon at the very left.
        const int shift = option.rect.left() - decorationRect->left();
        decorationRect->moveLeft(option.rect.left());
        // The text moves left by as much as the icon did and keeps its width, so the gap between
        // them stays the same.
        textRect->translate(shift, 0);
    }
}

void RichTextDelegate::drawDecoration(QPainter *painter, const QStyleOptionViewItem &,
                                      const QModelIndex &index, const QRect &rect) const
{
    // Decorations of another type, such as a colour, draw nothing, though layoutItem() still
    // reserves their strip.
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.type() == QVariant::Pixmap) {
        const QPixmap pixmap = decoration.value<QPixmap>();
        painter->drawPixmap(rect, pixmap, pixmap.rect());
    } else if (decoration.type() == QVariant::Icon) {
        decoration.value<QIcon>().paint(painter, rect);
    }
}

void RichTextDelegate::drawRichText(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, const QRect &rect) const
{
    if (!rect.isValid())
        return;
    // The open editor shows the text.
    const auto *editState = dynamic_cast<const ItemViewEditState *>(option.widget);
    if (editState && editState->isEditingItem(index))
        return;

    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Group headers are drawn as plain text in a font of their own, bypassing the text cache,
    // eliding and phrase highlighting.
    if (index.data(GroupHeaderRole).toBool()) {
        const QBrush brush = foreground.isValid() ? foreground.value<QBrush>()
                                                  : option.palette.brush(QPalette::Text);
        painter->setPen(QPen(brush, 1));
        painter->setBrush(Corvanta::MacStyle::standardBrush(
                Corvanta::MacStyle::SourceListGroupHeaderBrush, option.state));
        CocoaTextPainter textPainter;
        textPainter.setFont(QFont(QStringLiteral("Lucida Grande"), 11, QFont::Bold));
        textPainter.setEmbossShadow();
        textPainter.drawText(painter, rect, Qt::AlignVCenter,
                             index.data(Qt::DisplayRole).toString());
        return;
    }

    QRect textRect;
    const FormattedText *text = getTextItem(option, index, rect, &textRect);
    // Elided and highlighted on a copy, so that the cached text stays reusable.
    FormattedText elided = text->elidedText(option.font, textRect.size(), option.textElideMode);
    // A selected item carries its colour as a format in the copy. Otherwise the pen takes the
    // palette's text colour, which a brush from ForegroundRole then replaces.
    if (option.state & QStyle::State_Selected) {
        QTextCharFormat format;
        format.setForeground(highlightedText(option));
        elided.mergeFormat(format);
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option.palette.brush(QPalette::Text), 1));
    }
    if (foreground.isValid())
        painter->setPen(QPen(foreground.value<QBrush>(), 1));

    // Alignment is done by moving the left edge: a text 60 wide in a rectangle 100 wide starts 20
    // further right when centred, 40 when right aligned. A text that fills the rectangle or more
    // stays at the left.
    const int textWidth = int(elided.maximumWidth());
    if (option.displayAlignment & Qt::AlignHCenter) {
        if (textWidth < textRect.width())
            textRect.setLeft(textRect.left() + (textRect.width() - textWidth) / 2);
    } else if (option.displayAlignment & Qt::AlignRight) {
        if (textWidth < textRect.width())
            textRect.setLeft(textRect.right() + 1 - textWidth);
    }

    // textRect is relative to the cell's text area. The shift is not undone here; paint() restores
    // the painter.
    painter->translate(rect.topLeft());
    highlight(&elided);
    elided.draw(painter, QRectF(textRect), true);
}

// Supplies the text for drawing and for isElided(), and can be overridden; sizeHint() reads the
// display role directly.
QString RichTextDelegate::richTextForIndex(const QModelIndex &index) const
{
    return index.data(Qt::DisplayRole).toString();
}

void RichTextDelegate::highlight(FormattedText *text) const
{
    if (!m_highlighter.highlightedPhrases().isEmpty())
        m_highlighter.highlight(*text);
}

FormattedText *RichTextDelegate::getTextItem(const QStyleOptionViewItem &option,
                                             const QModelIndex &index, const QRect &rect,
                                             QRect *textRect) const
{
    // The cache owns the returned text and may delete it when another is inserted, so callers
    // should finish with it before fetching the next.
    FormattedText *text = cachedText(ShownText::boundedMarkup(richTextForIndex(index)),
                                     DisplayHints(itemDisplayHints(index)));
    *textRect = QRect(QPoint(0, 0), rect.size());
    // Whole lines sit centred; the part of a line left over is split above
    // and below. A cell or a font without height has nothing to centre.
    const int lineHeight = int(text->maxFontHeight(option.font));
    const int height = rect.height();
    // With a height of 40 and lines of 15, 10 pixels are left over and the text moves down 5. At a
    // height of 12 the unit is 12, nothing is left over and the text stays at the top.
    const int unit = qMin(height, lineHeight);
    if (unit > 0)
        textRect->translate(0, (height % unit) / 2);
    textRect->setLeft(textRect->left() + 2);
    textRect->setRight(textRect->right() - 2);
    return text;
}

FormattedText *RichTextDelegate::cachedText(const QString &html, DisplayHints hints) const
{
    FormattedText *text = m_textCache.object(html);
    if (!text) {
        text = new FormattedText(FormattedText::fromHtml(html));
        text->setIndentation(m_firstLineIndentation, m_otherLinesIndentation);
        // The cache takes ownership. A cost of 1 is far below the limit, so the new text is not
        // deleted on insertion and can still be used below.
        m_textCache.insert(html, text, 1);
    }
    QTextOption textOption = text->textOption();
    const QTextOption::WrapMode wrapMode
            = (hints & NoWrapHint) ? QTextOption::NoWrap : QTextOption::WordWrap;
    // The key is the markup alone, so items with equal text share one object and the wrap mode has
    // to be matched to the present caller on each fetch.
    if (textOption.wrapMode() != wrapMode) {
        textOption.setWrapMode(wrapMode);
        text->setTextOption(textOption);
    }
    if (hints & SingleLineHint)
        text->setMaxLines(1);
    return text;
}

// Elides within the same rectangle that drawRichText() uses and compares the plain texts, so the
// answer agrees with what is painted. textRect should be the text area from layoutItem().
bool RichTextDelegate::isElided(const QStyleOptionViewItem &option, const QModelIndex &index,
                                const QRect &textRect) const
{
    if (!textRect.isValid())
        return false;
    QRect rect;
    const FormattedText *text = getTextItem(option, index, textRect, &rect);
    const FormattedText elided = text->elidedText(option.font, rect.size(), option.textElideMode);
    return elided.text() != text->text();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize given = index.data(Qt::SizeHintRole).toSize();
    // A missing size hint reads as -1 by -1 and falls through to measuring.
    if (given.width() >= 0 && given.height() >= 0)
        return given;

    const int key = index.data(HeightCacheKeyRole).toInt();
    // Key 0 means the height is not remembered. For other keys only the height is kept, and the
    // width is then always 100. Entries are not dropped here, so a row whose height changes needs
    // a new key.
    if (key != 0) {
        const auto cached = m_heightCache.constFind(key);
        if (cached != m_heightCache.constEnd())
            return QSize(100, cached.value());
    }

    const QString html = index.data(Qt::DisplayRole).toString();
    int width = 0;
    int height = 0;
    // Wrapped rows need a known width, because their height follows from it. The parsed text is
    // fetched only if this text and width have not been measured before.
    if (option.rect.isValid() && option.features.testFlag(QStyleOptionViewItem::WrapText)) {
        width = option.rect.width();
        const LayoutCacheKey layoutKey {html, width};
        if (const QSize *size = m_layoutCache.object(layoutKey)) {
            height = size->height();
        } else {
            const FormattedText *text = cachedText(html, DisplayHints(itemDisplayHints(index)));
            height = int(text->heightForWidth(width, option.font));
            m_layoutCache.insert(layoutKey, new QSize(width, height), 1);
        }
    } else {
        const QFontMetrics metrics(option.font);
        height = metrics.lineSpacing() * (m_linesPerItem - 1) + m_linesPerItem * metrics.height();
        width = index.data(PreferredWidthRole).toInt();
        // Without a preferred width the text is measured with its tags removed, plus 10 pixels of
        // room.
        if (width < 1)
            width = metrics.horizontalAdvance(XmlUtils::XmlProcessors::removeAllTags(html)) + 10;
        const QVariant extra = index.data(ExtraSizeRole);
        if (extra.canConvert<QSize>()) {
            const QSize extraSize = extra.toSize();
            width += extraSize.width();
            height += extraSize.height();
        }
    }
    if (key != 0)
        m_heightCache.insert(key, height);
    return QSize(width, height);
}

#include "moc_RichTextDelegate.cpp"
