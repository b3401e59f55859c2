#pragma once

#include <QCache>
#include <QFlags>
#include <QHash>
#include <QSize>
#include <QString>

#include "data/RichTextDisplay.h"
#include "shared/text/FormattedText.h"
#include "shared/text/FormattedTextHighlighter.h"
#include "ui/widgets/StyledItemDelegate.h"

// Paints a cell's display text as formatted text (a small subset of HTML):
// elided to the cell, aligned, with search phrases highlighted and an icon
// beside it. Parsed texts, wrapped heights and per-key row heights are
// cached so that long lists stay fast.
class RichTextDelegate : public StyledItemDelegate, public RichTextDisplay
{
    Q_OBJECT

public:
    Q_DECLARE_FLAGS(DisplayHints, DisplayHint)

    struct LayoutCacheKey
    {
        QString text;
        int width = 0;
        bool operator==(const LayoutCacheKey &other) const
        {
            return width == other.width && text == other.text;
        }
    };

    explicit RichTextDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setLinesPerItem(int lines) { m_linesPerItem = lines; }
    int linesPerItem() const { return m_linesPerItem; }
    void setIndentation(double firstLine, double otherLines);

    void setHighlightedPhrases(const QStringList &phrases);
    QStringList highlightedPhrases() const;
    void setHighlighter(const FormattedTextHighlighter &highlighter);
    FormattedTextHighlighter highlighter() const;

    // Whether the cell's text does not fit into textRect.
    bool isElided(const QStyleOptionViewItem &option, const QModelIndex &index,
                  const QRect &textRect) const;

    static int itemDisplayHints(const QModelIndex &index);

    // Where the decoration and the text of the item go; the text rectangle
    // starts from the option's rectangle. The rename editor lines up with it.
    virtual void layoutItem(const QStyleOptionViewItem &option, const QModelIndex &index,
                            QRect *decorationRect, QRect *textRect) const;

protected:
    virtual void drawDecoration(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index, const QRect &rect) const;
    virtual void drawRichText(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index, const QRect &rect) const;
    virtual QString richTextForIndex(const QModelIndex &index) const;
    virtual void highlight(FormattedText *text) const;

    // The cached text of the index and, relative to rect's top-left corner,
    // the rectangle its lines go into. The cache owns the text.
    FormattedText *getTextItem(const QStyleOptionViewItem &option, const QModelIndex &index,
                               const QRect &rect, QRect *textRect) const;
    FormattedText *cachedText(const QString &html, DisplayHints hints) const;

private:
    mutable QCache<LayoutCacheKey, QSize> m_layoutCache;
    mutable QCache<QString, FormattedText> m_textCache;
    mutable QHash<int, int> m_heightCache;
    int m_linesPerItem = 1;
    double m_firstLineIndentation = 0;
    double m_otherLinesIndentation = 0;
    FormattedTextHighlighter m_highlighter;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichTextDelegate::DisplayHints)

inline uint qHash(const RichTextDelegate::LayoutCacheKey &key, uint seed = 0)
{
    return qHash(key.text, seed) ^ uint(key.width);
}
