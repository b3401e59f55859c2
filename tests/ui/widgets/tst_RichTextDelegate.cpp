/*
 * Exercises the rich text delegates by measuring their size hints and by painting cells into
 * images whose pixels are then inspected. Most expectations come from font metrics or from a
 * second rendering with a slightly different setup, so the tests do not depend on stored reference
 * pictures. The free helpers build a fixed style option and a white image, which lets a test call
 * paint() without a view. Tests that need a row number in a list or an edit state grab a real list
 * view instead. Where a cache is involved the order of calls matters, because the first call fills
 * what the second one reads.
 */
#include "common/TestRegistry.h"

#include "shared/text/FormattedText.h"
#include "ui/widgets/CitationSuggestionDelegate.h"
#include "ui/widgets/CitationTextDelegate.h"
#include "ui/widgets/CompleterDelegate.h"
#include "ui/widgets/ItemViewEditState.h"
#include "ui/widgets/RichTextDelegate.h"

#include <QCompleter>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Opens the text cache to the tests.
class OpenRichTextDelegate : public RichTextDelegate
{
public:
    using RichTextDelegate::cachedText;
    using RichTextDelegate::RichTextDelegate;
};

// Claims that a row is being edited without opening an editor, so no editor widget covers the cell
// whose painting is tested.
class EditingListView : public QListView, public ItemViewEditState
{
public:
    // -1 matches no real row. An invalid index also has row -1, so it would count as edited while
    // this is unset.
    int editingRow = -1;
    bool isEditingItem(const QModelIndex &index) const override
    {
        // The column is ignored, which is enough for the single-column models shown in this view.
        return index.row() == editingRow;
    }
};

// qGray weights the channels, so strong colours can count as ink too: pure red gives 255 * 11 / 32
// = 87, below 128. Areas holding a red decoration must therefore be left out of an ink count.
bool richTextTestIsInk(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The first row (or column) of the image holding a dark pixel, -1 when none.
int richTextTestFirstInk(const QImage &image, Qt::Orientation orientation)
{
    // The outer loop runs along the axis that is asked for: rows from the top for Qt::Vertical,
    // columns from the left for Qt::Horizontal. The first hit is thus the smallest position.
    const bool byRow = orientation == Qt::Vertical;
    const int outer = byRow ? image.height() : image.width();
    const int inner = byRow ? image.width() : image.height();
    for (int i = 0; i < outer; ++i) {
        for (int j = 0; j < inner; ++j) {
            if (richTextTestIsInk(byRow ? image.pixel(j, i) : image.pixel(i, j)))
                return i;
        }
    }
    return -1;
}

// The area must lie inside the image, since pixel() is called without a bounds check here. QRect's
// bottom() and right() are the last pixels inside, hence the <= in both loops; an empty area gives
// 0.
int richTextTestInkCount(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += richTextTestIsInk(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

QImage richTextTestPaint(const RichTextDelegate &delegate, const QStyleOptionViewItem &option,
                         const QModelIndex &index)
{
    // The image has the size of the rectangle but the painter is not moved, so option.rect should
    // start at (0, 0) or the cell is drawn partly outside. The white fill makes unpainted pixels
    // count as no ink and keeps two pictures comparable.
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// A pixel size instead of a point size keeps the text height independent of the screen resolution.
// No widget is set, so the delegate gets no view from this option. A null rectangle is allowed for
// size hints but not for painting into an image.
QStyleOptionViewItem richTextTestOption(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.font = QFont(QStringLiteral("DejaVu Sans"));
    option.font.setPixelSize(14);
    option.rect = rect;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    return option;
}

} // namespace

// Each test builds its own model and delegate, so one can be changed without upsetting the others.
// Qt Test runs a slot ending in _data first and then calls the slot of the same name once per row.
class RichTextDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void validSizeHintRoleWinsOverCachedHeight()
    {
        QStandardItemModel model;
        // The model takes ownership of the items in appendRow(), which is why they are never
        // deleted here.
        auto *first = new QStandardItem(QStringLiteral("first"));
        first->setData(3, RichTextDelegate::HeightCacheKeyRole);
        auto *sized = new QStandardItem(QStringLiteral("sized"));
        sized->setData(3, RichTextDelegate::HeightCacheKeyRole);
        sized->setData(QSize(33, 44), Qt::SizeHintRole);
        model.appendRow(first);
        model.appendRow(sized);
        RichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect());

        // Asked first on purpose: this fills the cache for key 3, so the next row has a cached
        // height that its own hint must override.
        QVERIFY(delegate.sizeHint(option, first->index()).height() > 0);
        QCOMPARE(delegate.sizeHint(option, sized->index()), QSize(33, 44));
        // QSize is valid when both sides are at least 0, so 0 x 0 is a real hint and hides the
        // row's measured size.
        sized->setData(QSize(0, 0), Qt::SizeHintRole);
        QCOMPARE(delegate.sizeHint(option, sized->index()), QSize(0, 0));
        // An invalid size hint is no size hint.
        sized->setData(QSize(-1, 20), Qt::SizeHintRole);
        // The width of 100 is the sign of an answer from the height cache, so the invalid hint was
        // skipped and the height stored under key 3 was used.
        QCOMPARE(delegate.sizeHint(option, sized->index()).width(), 100);
    }

    void rowsWithOneHeightKeyShareTheFirstRowsHeight()
    {
        QStandardItemModel model;
        auto *first = new QStandardItem(QStringLiteral("Short"));
        first->setData(9, RichTextDelegate::HeightCacheKeyRole);
        // The 7 extra pixels belong to this row alone. Finding them in the height of another row
        // proves that the height was shared.
        first->setData(QSize(0, 7), RichTextDelegate::ExtraSizeRole);
        auto *second = new QStandardItem(QStringLiteral("<b>A much longer second row</b>"));
        second->setData(9, RichTextDelegate::HeightCacheKeyRole);
        auto *other = new QStandardItem(QStringLiteral("<b>A much longer second row</b>"));
        other->setData(10, RichTextDelegate::HeightCacheKeyRole);
        model.appendRow({first});
        model.appendRow({second});
        model.appendRow({other});
        RichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect());
        // Made from the same font as the option, so the expected values hold even if the platform
        // substitutes another font.
        const QFontMetrics metrics(option.font);

        const QSize firstSize = delegate.sizeHint(option, first->index());
        QCOMPARE(firstSize.height(), metrics.height() + 7);
        // This row has no extra size and a longer text, yet it gets the first row's height with
        // the 7 pixels in it. Its width is the fixed 100, not its own, because a cached answer
        // carries no measured width.
        QCOMPARE(delegate.sizeHint(option, second->index()), QSize(100, metrics.height() + 7));
        // Another key is measured for itself, then served from the cache.
        const QSize measured(metrics.horizontalAdvance(QStringLiteral("A much longer second row"))
                                     + 10,
                             metrics.height());
        // The first call for key 10 measures the row. The width is that of the untagged text in
        // the regular font plus 10, although the row is bold. The same call repeated then answers
        // with the width of 100.
        QCOMPARE(delegate.sizeHint(option, other->index()), measured);
        QCOMPARE(delegate.sizeHint(option, other->index()), QSize(100, metrics.height()));
    }

    void unwrappedRowIsItsUntaggedTextWide_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("preferredWidth");
        QTest::newRow("bold") << "<b>Bold</b> title"
                              << "Bold title" << 1 << 0;
        QTest::newRow("nested tags") << "<i>In <b>Nature</b></i>, 2020"
                                     << "In Nature, 2020" << 1 << 0;
        QTest::newRow("two lines per item") << "<b>Bold</b> title"
                                            << "Bold title" << 2 << 0;
        // The plain text stays null because the width comes from the role. In the other rows a
        // preferred width of 0 means that the role is not set.
        QTest::newRow("preferred width") << "<b>Bold</b> title" << QString() << 1 << 250;
    }

    void unwrappedRowIsItsUntaggedTextWide()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QFETCH(int, lines);
        QFETCH(int, preferredWidth);
        QStandardItemModel model;
        auto *item = new QStandardItem(html);
        if (preferredWidth)
            item->setData(preferredWidth, RichTextDelegate::PreferredWidthRole);
        model.appendRow(item);
        RichTextDelegate delegate;
        delegate.setLinesPerItem(lines);
        // A valid rectangle without WrapText still measures one line.
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 40, 10));
        // The rectangle is only 40 by 10, smaller than the text, so a size taken from it instead
        // of from the text would fail the checks below.
        const QFontMetrics metrics(option.font);

        const QSize size = delegate.sizeHint(option, item->index());
        QCOMPARE(size.width(),
                 preferredWidth ? preferredWidth : metrics.horizontalAdvance(plain) + 10);
        // With one line the first term is 0 and the height is that of the font. With two lines and
        // a font height and line spacing of 17 it is 17 * 1 + 2 * 17 = 51.
        QCOMPARE(size.height(), metrics.lineSpacing() * (lines - 1) + lines * metrics.height());
    }

    void wrappedRowsAreMeasuredAtTheirWidthAndIndentation()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(
                QStringLiteral("<b>A title</b> that is far too long for one line of the cell"));
        model.appendRow(item);
        RichTextDelegate delegate;
        // Only the width of 160 matters for wrapping. The height of 1 is far too small for the
        // text and must not limit the measured height.
        QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 160, 1));
        // This flag is what makes the rectangle's width count; without it a row is measured as one
        // line.
        option.features |= QStyleOptionViewItem::WrapText;
        const int lineHeight = QFontMetrics(option.font).height();

        const QSize wrapped = delegate.sizeHint(option, item->index());
        QCOMPARE(wrapped.width(), 160);
        QVERIFY(wrapped.height() >= 2 * lineHeight);

        // Indented lines are shorter, so the text needs more of them.
        delegate.setIndentation(80, 80);
        // The item has no height key, so the second call on the same delegate has to measure
        // again. An indentation of 80 leaves at most half of the 160 pixels to an indented line.
        const QSize indented = delegate.sizeHint(option, item->index());
        QCOMPARE(indented.width(), 160);
        QVERIFY2(indented.height() > wrapped.height(),
                 qPrintable(QStringLiteral("%1 after %2")
                                    .arg(indented.height())
                                    .arg(wrapped.height())));
    }

    void cellOfTwoAndAHalfLinesStartsAQuarterLineDown()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("MMMM"));
        model.appendRow(item);
        RichTextDelegate delegate;
        QStyleOptionViewItem option = richTextTestOption(QRect());
        // The height is taken from the formatted text and cut to whole pixels, so the rectangles
        // below are built from the line height of the text itself.
        const int lineHeight
                = int(FormattedText::fromHtml(QStringLiteral("MMMM")).maxFontHeight(option.font));

        option.rect = QRect(0, 0, 200, 2 * lineHeight);
        // The reference cell holds two whole lines with nothing to spare. The distance from its
        // top to the first ink depends on the glyph, and subtracting it below leaves only the
        // shift.
        const int wholeLinesTop = richTextTestFirstInk(
                richTextTestPaint(delegate, option, item->index()), Qt::Vertical);
        QVERIFY(wholeLinesTop >= 0);
        option.rect = QRect(0, 0, 200, 2 * lineHeight + lineHeight / 2);
        const int top = richTextTestFirstInk(richTextTestPaint(delegate, option, item->index()),
                                             Qt::Vertical);
        // The spare height is split above and below the lines. With a line height of 17 the cell
        // is 34 + 8 = 42 high, 8 pixels are spare and the text starts 4 lower. Both divisions
        // round down, as in the expression.
        QCOMPARE(top - wholeLinesTop, (lineHeight / 2) / 2);
    }

    void setIndentationAfterAPaintRebuildsTheTexts()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("MMMM"));
        model.appendRow(item);
        RichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 200, 24));

        // This paint has to come before setIndentation(): it prepares the text without an
        // indentation, and the second paint must not reuse that.
        const int left = richTextTestFirstInk(richTextTestPaint(delegate, option, item->index()),
                                              Qt::Horizontal);
        QVERIFY(left >= 0);
        delegate.setIndentation(30, 30);
        const int indented = richTextTestFirstInk(
                richTextTestPaint(delegate, option, item->index()), Qt::Horizontal);
        // One pixel of tolerance, because smoothed glyph edges can cross the ink threshold a
        // column earlier or later.
        QVERIFY2(qAbs(indented - left - 30) <= 1,
                 qPrintable(QStringLiteral("%1 then %2").arg(left).arg(indented)));
    }

    void highlightsArePaintedOnACopy()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("Smith and Jones"));
        model.appendRow(item);
        OpenRichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 200, 24));

        // Painted before any phrase is set; it is the reference for the highlighted picture and
        // for the one after the phrases are removed.
        const QImage plain = richTextTestPaint(delegate, option, item->index());
        delegate.setHighlightedPhrases({QStringLiteral("Jones")});
        const QImage highlighted = richTextTestPaint(delegate, option, item->index());
        QVERIFY(highlighted != plain);
        // Yellow already has full brightness, so lighter(150) lowers its saturation instead and
        // gives about (255, 255, 127).
        const QColor highlight = QColor(Qt::yellow).lighter(150);
        bool foundHighlight = false;
        // One pixel row at half the height of the 24 pixel cell is enough, since the highlight
        // fills the background behind the word and shows between its letters. Each channel may
        // differ by 1 from rounding.
        for (int x = 0; x < highlighted.width() && !foundHighlight; ++x) {
            const QColor pixel = highlighted.pixelColor(x, 12);
            foundHighlight = qAbs(pixel.red() - highlight.red()) <= 1
                    && qAbs(pixel.green() - highlight.green()) <= 1
                    && qAbs(pixel.blue() - highlight.blue()) <= 1;
        }
        QVERIFY(foundHighlight);

        // The cached text holds no highlight range.
        QCOMPARE(
                delegate.cachedText(item->text(), RichTextDelegate::DisplayHints())->formatRanges(),
                FormattedText::fromHtml(item->text()).formatRanges());
        // With the phrases gone the picture must match the first one exactly. A highlight written
        // into the shared cached text would still show here.
        delegate.setHighlightedPhrases({});
        QCOMPARE(richTextTestPaint(delegate, option, item->index()), plain);
    }

    void isElidedWhenTheTextDoesNotFit()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("<b>Rather</b> a long text for a cell"));
        model.appendRow(item);
        RichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect());
        // The option has a null rectangle, so the room for the text comes from the last argument
        // alone. Without height there is no line to shorten, and the last check expects no elision
        // for it.
        QVERIFY(delegate.isElided(option, item->index(), QRect(0, 0, 40, 20)));
        QVERIFY(!delegate.isElided(option, item->index(), QRect(0, 0, 800, 20)));
        QVERIFY(!delegate.isElided(option, item->index(), QRect(0, 0, 40, 0)));
    }

    // A citation of a title imported whole, 16 Mi characters long: the cell
    // parses and lays out only what a line shows, its markup kept whole.
    void aLongTextIsLaidOutAsFarAsTheCellShows()
    {
        QStandardItemModel model;
        const QString title(16 * 1024 * 1024 - 1, QLatin1Char('w'));
        // Two tags are open when the long run starts and are closed after it, so a text cut to
        // what the cell shows ends inside both of them.
        auto *item = new QStandardItem(QStringLiteral("<i>In <b>") + title
                                       + QStringLiteral("</b></i>, 2020"));
        model.appendRow(item);
        OpenRichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 300, 20));
        QElapsedTimer timer;
        timer.start();
        const QImage image = richTextTestPaint(delegate, option, item->index());
        // The time is read before the checks, so it covers the paint alone and not the ink count
        // or isElided().
        const qint64 elapsed = timer.elapsed();
        QVERIFY(richTextTestInkCount(image, image.rect()) > 0);
        // Although only a part of the text is laid out, the delegate must still report that the
        // whole does not fit.
        QVERIFY(delegate.isElided(option, item->index(), option.rect));
        // Seconds when the whole text was parsed; a wide margin.
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    }

    void citationNumberShowsTheRowNumber()
    {
        const QStringList texts {QStringLiteral("Adams, 2001"),
                                 QStringLiteral("Brown, 2002"),
                                 QStringLiteral("Clark, 2003"),
                                 QStringLiteral("Davis, 2004"),
                                 QStringLiteral("citation-number. Smith, 2020"),
                                 QStringLiteral("Jones, 2019")};
        QStringList numbered = texts;
        // The fifth row has index 4, and the number shown counts from 1, so the placeholder
        // becomes 5.
        numbered[4] = QStringLiteral("5. Smith, 2020");

        // The view does not take ownership of the delegate, so callers keep it on their stack. The
        // view is declared after the model and is destroyed before it. The returned images are
        // copies and outlive both.
        const auto grabRows = [](const QStringList &rows, RichTextDelegate *delegate) {
            QStandardItemModel model;
            for (const QString &row : rows)
                model.appendRow(new QStandardItem(row));
            QListView view;
            view.setItemDelegate(delegate);
            view.setModel(&model);
            view.resize(300, 200);
            view.show();
            // The viewport is grabbed, not the whole view, because visualRect() gives viewport
            // coordinates; a frame around the view would shift the rows.
            const QImage image = view.viewport()->grab().toImage();
            return QVector<QImage> {image.copy(view.visualRect(model.index(4, 0))),
                                    image.copy(view.visualRect(model.index(5, 0)))};
        };

        CitationTextDelegate citations;
        RichTextDelegate plain;
        const QVector<QImage> shown = grabRows(texts, &citations);
        const QVector<QImage> expected = grabRows(numbered, &plain);
        QCOMPARE(shown.at(0), expected.at(0));
        // The row after it has no placeholder, so the citation delegate has to paint it just like
        // the plain one.
        QCOMPARE(shown.at(1), expected.at(1));
        // The placeholder itself would look different.
        QVERIFY(grabRows(texts, &plain).at(0) != expected.at(0));
    }

    void itemBeingEditedShowsOnlyBackgroundAndDecoration()
    {
        QStandardItemModel model;
        // The decoration is a solid red square, so its pixels can be counted exactly and told from
        // the text.
        QPixmap red(16, 16);
        red.fill(Qt::red);
        auto *item = new QStandardItem(QStringLiteral("Some text of the row"));
        item->setData(red, Qt::DecorationRole);
        model.appendRow(item);
        EditingListView view;
        view.setIconSize(QSize(16, 16));
        RichTextDelegate delegate;
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(300, 100);
        view.show();
        const QRect cell = view.visualRect(model.index(0, 0));
        // The first 24 pixels hold the 16 pixel icon and its margins. They are excluded because
        // pure red is dark enough to count as ink.
        const QRect textArea = cell.adjusted(24, 0, 0, 0);

        // Each call paints the viewport again, so the picture follows the current value of
        // editingRow.
        const auto grab = [&] {
            view.viewport()->update();
            return view.viewport()->grab().toImage();
        };
        const auto redCount = [&](const QImage &image) {
            int count = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x < cell.left() + 24; ++x)
                    count += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
            }
            return count;
        };

        const QImage shown = grab();
        QVERIFY(richTextTestInkCount(shown, textArea) > 0);
        // 16 * 16 = 256 pixels of exact red mean that the icon is painted at its own size and that
        // nothing covers it.
        QCOMPARE(redCount(shown), 16 * 16);
        // Setting the field emits no signal; the delegate has to ask the view again during the
        // next paint.
        view.editingRow = 0;
        const QImage editing = grab();
        QCOMPARE(richTextTestInkCount(editing, textArea), 0);
        QCOMPARE(redCount(editing), 16 * 16);
    }

    void completerDelegateBoldsTheTypedPrefix()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("alphabet soup"));
        model.appendRow(item);
        QCompleter completer(&model);
        CompleterDelegate delegate(&completer);
        // The constructor alone must have installed the delegate on the popup, as nothing else
        // here does so. The delegate is declared after the completer it points to and so is
        // destroyed first.
        QCOMPARE(completer.popup()->itemDelegate(), &delegate);
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 200, 24));

        const QImage plain = richTextTestPaint(delegate, option, item->index());
        completer.setCompletionPrefix(QStringLiteral("alpha"));
        const QImage bold = richTextTestPaint(delegate, option, item->index());
        // Bold strokes are thicker, so the same text has more dark pixels when its start is bold.
        QVERIFY(richTextTestInkCount(bold, bold.rect())
                > richTextTestInkCount(plain, plain.rect()));
        // Its own highlighter keeps no phrases; the prefix is applied per paint.
        QVERIFY(delegate.highlightedPhrases().isEmpty());
        completer.setCompletionPrefix(QStringLiteral("soup"));
        // The delegate is told nothing about the new prefix. The changed picture shows that it is
        // read from the completer at paint time.
        QVERIFY(richTextTestPaint(delegate, option, item->index()) != bold);
    }

    void suggestionsAreNeverElidedAndSixPixelsTaller()
    {
        QStandardItemModel model;
        auto *item = new QStandardItem(
                QStringLiteral("citation-number. A text too long for its cell"));
        model.appendRow(item);
        CitationSuggestionDelegate suggestions;
        CitationTextDelegate citations;
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 120, 24));
        // Both delegates get the same option and index, so the 6 pixels of height are the whole
        // difference and the width must be equal.
        QCOMPARE(suggestions.sizeHint(option, item->index()),
                 citations.sizeHint(option, item->index()) + QSize(0, 6));

        QStyleOptionViewItem unelided(option);
        unelided.textElideMode = Qt::ElideNone;
        // The suggestion delegate is given ElideRight and must paint what the citation delegate
        // paints with ElideNone, so it overrides the mode of the option.
        QCOMPARE(richTextTestPaint(suggestions, option, item->index()),
                 richTextTestPaint(citations, unelided, item->index()));
        // Makes sure that the text really is too long for 120 pixels. If it fitted, both modes
        // would look alike and the comparison above would prove nothing.
        QVERIFY(richTextTestPaint(citations, option, item->index())
                != richTextTestPaint(citations, unelided, item->index()));
    }

    void groupHeadersAreBoldInTheirForeground()
    {
        QStandardItemModel model;
        auto *header = new QStandardItem(QStringLiteral("Groups"));
        header->setData(true, StyledItemDelegate::GroupHeaderRole);
        model.appendRow(header);
        RichTextDelegate delegate;
        const QStyleOptionViewItem option = richTextTestOption(QRect(0, 0, 120, 30));
        const auto countRed = [](const QImage &image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Counts strong red only: a smoothed edge halfway to white is about (255, 127,
                    // 127) and is left out. Black text has no pixel with red above 150 and the
                    // other channels below 100.
                    count += pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;
                }
            }
            return count;
        };

        // Without a foreground the palette's text colour serves.
        const QImage plain = richTextTestPaint(delegate, option, header->index());
        QVERIFY(richTextTestInkCount(plain, plain.rect()) > 0);
        QCOMPARE(countRed(plain), 0);
        header->setData(QBrush(Qt::red), Qt::ForegroundRole);
        QVERIFY(countRed(richTextTestPaint(delegate, option, header->index())) > 0);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its .moc included after the
// definition, as done below, or its meta-object code is missing at link time.
CORVANTA_TEST_CLASS(RichTextDelegateTest)
#include "tst_RichTextDelegate.moc"
