// Size hints and painting of 10,000 formatted citations through the rich
// text delegate, with fresh caches (cold) and with caches filled by an
// earlier pass (warm), next to Qt's own delegate on the same texts without
// their tags. Each pass paints every row into one image, rows wrapping round
// its height as a scrolled view would.

#include "LibraryLoadFixture.h"
#include "shared/xml/XmlUtils.h"
#include "ui/widgets/CitationTextDelegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Three benchmarks send the same pass over a one-column model through different delegates: a new
// rich text delegate per iteration, one that has already made a pass, and Qt's plain one. The pass
// asks for each row's size and then paints it, as a view does. Models are built on first use and
// shared, and each benchmark fetches its model before its timed loop.
const int RichTextBenchRows = 10000;

// Built once: the formatted model and the same texts without tags.
QStandardItemModel *richTextBenchModel(bool formatted)
{
    // Slot 1 holds the formatted model and slot 0 the plain one. They live until the program ends,
    // and callers borrow the pointer and must not delete it.
    static std::unique_ptr<QStandardItemModel> models[2];
    std::unique_ptr<QStandardItemModel> &model = models[formatted ? 1 : 0];
    if (model)
        return model.get();
    model.reset(new QStandardItemModel);
    QList<QStandardItem *> items;
    items.reserve(RichTextBenchRows);
    for (int row = 0; row < RichTextBenchRows; ++row) {
        // The numbers vary the rows but repeat from run to run. Row 75 gets the year 1955, volume
        // 76, issue 4 and pages 76-90.
        const QString html
                = QStringLiteral("citation-number. Author%1, A., Second, B. and Third, C. (%2) "
                                 "<b>On the behaviour of item %1 in long lists</b>. "
                                 "<i>Journal of Applied Things</i>, %3(%4), pp. %5-%6.")
                          .arg(row)
                          .arg(1950 + row % 70)
                          .arg(row % 90 + 1)
                          .arg(row % 12 + 1)
                          .arg(row % 400 + 1)
                          .arg(row % 400 + 15);
        auto *item = new QStandardItem(formatted ? html
                                                 : XmlUtils::XmlProcessors::removeAllTags(html));
        if (formatted) {
            // As the document list gives them: one line, one height per line count.
            item->setData(int(RichTextDelegate::NoWrapHint), RichTextDelegate::DisplayHintsRole);
            // All formatted rows carry the same key, as each of them shows a single line.
            item->setData(1, RichTextDelegate::HeightCacheKeyRole);
        }
        items.append(item);
    }
    // The model takes ownership of the items here.
    model->appendColumn(items);
    return model.get();
}

// The font size is set in pixels, so the measured sizes do not follow the resolution of the
// screen. The rows are enabled but neither selected nor hovered.
QStyleOptionViewItem richTextBenchOption()
{
    QStyleOptionViewItem option;
    option.font = QFont(QStringLiteral("DejaVu Sans"));
    option.font.setPixelSize(13);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    option.state = QStyle::State_Enabled;
    return option;
}

void richTextBenchPass(const QAbstractItemDelegate &delegate, QAbstractItemModel *model,
                       QImage *image)
{
    QStyleOptionViewItem option = richTextBenchOption();
    QPainter painter(image);
    int y = 0;
    for (int row = 0; row < RichTextBenchRows; ++row) {
        const QModelIndex index = model->index(row, 0);
        const QSize size = delegate.sizeHint(option, index);
        // Starts again at the top when the row would not fit whole. With rows 20 pixels high, 30
        // fit into 600 and the next one goes back to y = 0, so nothing is painted outside the
        // image.
        if (y + size.height() > image->height())
            y = 0;
        option.rect = QRect(0, y, image->width(), size.height());
        delegate.paint(&painter, option, index);
        y += size.height();
    }
}

// Premultiplied ARGB is a format Qt's raster painter handles quickly, so converting pixels weighs
// little in the result.
QImage richTextBenchImage()
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_RichTextDelegateCold(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    QAbstractItemModel *model = richTextBenchModel(true);
    QImage image = richTextBenchImage();
    for (auto _ : state) {
        // Created inside the loop so that each iteration starts without what the previous one
        // cached. Its construction and destruction are timed along with the pass.
        const CitationTextDelegate delegate;
        richTextBenchPass(delegate, model, &image);
    }
    state.SetItemsProcessed(state.iterations() * RichTextBenchRows);
}

void BM_RichTextDelegateWarm(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    QAbstractItemModel *model = richTextBenchModel(true);
    QImage image = richTextBenchImage();
    const CitationTextDelegate delegate;
    // Fills the caches before timing starts. It has to be the same delegate object as in the loop.
    richTextBenchPass(delegate, model, &image);
    for (auto _ : state)
        richTextBenchPass(delegate, model, &image);
    // Counts rows, so the reported rate is rows per second and can be compared across the three
    // benchmarks.
    state.SetItemsProcessed(state.iterations() * RichTextBenchRows);
}

void BM_QStyledItemDelegatePlainText(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    // Takes the texts without tags, since this delegate would show the markup as part of the text.
    QAbstractItemModel *model = richTextBenchModel(false);
    QImage image = richTextBenchImage();
    const QStyledItemDelegate delegate;
    for (auto _ : state)
        richTextBenchPass(delegate, model, &image);
    state.SetItemsProcessed(state.iterations() * RichTextBenchRows);
}

} // namespace

// The functions in the unnamed namespace can still be named here, within the same source file.
BENCHMARK(BM_RichTextDelegateCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextDelegateWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStyledItemDelegatePlainText)->Unit(benchmark::kMillisecond);
