/*
 * Checks the delegate's choices of colour, style, position, background and font without showing a
 * view. Options are filled in by hand and passed to the delegate, and the result is read back from
 * the option or from a pixel painted into an image. The styling system is a setting of the whole
 * process, so it is fixed to Linux before the first test and put back after the last. A test that
 * switches it in between has to return it to Linux for those that follow.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/TableView.h"
#include "shared/system/Platform.h"
#include "ui/widgets/StyledItemDelegate.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QtTest>

namespace {

// Makes both members callable from the tests and overrides neither, so the delegate's own
// behaviour is what gets tested.
class BackgroundDelegate : public StyledItemDelegate
{
public:
    using StyledItemDelegate::drawBackground;
    using StyledItemDelegate::initStyleOption;
};

} // namespace

class StyledItemDelegateTest : public QObject
{
    Q_OBJECT

    Platform::OperatingSystem m_stylingOs = Platform::NotSet;

private slots:
    // Other tests of the process may style the interface as another system's.
    void initTestCase()
    {
        m_stylingOs = Platform::stylingOperatingSystem();
        Platform::setStylingOperatingSystem(Platform::Linux);
    }

    // Runs even after a failed check has ended a test early, so the value found at the start is
    // restored for the rest of the process.
    void cleanupTestCase() { Platform::setStylingOperatingSystem(m_stylingOs); }

    void highlightedTextIsThePalettesBrush()
    {
        QWidget widget;
        widget.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette palette;
        palette.setBrush(QPalette::Active, QPalette::HighlightedText, QColor(1, 2, 3));
        // Differs from the highlighted colour, so taking the wrong palette role would show.
        palette.setBrush(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
        QStyleOptionViewItem option;
        option.palette = palette;
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.widget = &widget;
        QCOMPARE(StyledItemDelegate::highlightedText(option).color(), QColor(1, 2, 3));
        QCOMPARE(StyledItemDelegate::styleForOption(option), widget.style());
        // With no widget in the option, the application's style is the fallback.
        option.widget = nullptr;
        QCOMPARE(StyledItemDelegate::styleForOption(option), QApplication::style());
    }

    void wholeRowSelectionInTablesThatSelectRows()
    {
        QStandardItemModel model(2, 3);
        Corvanta::TableView table;
        table.setModel(&model);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);

        const QList<QStyleOptionViewItem::ViewItemPosition> positions {
                QStyleOptionViewItem::Beginning, QStyleOptionViewItem::Middle,
                QStyleOptionViewItem::End};
        for (int column = 0; column < 3; ++column) {
            QStyleOptionViewItem option;
            StyledItemDelegate::updateOptionForWholeRowSelection(&option, &table,
                                                                 model.index(1, column));
            // The place in the row decides: column 0 is the beginning, 1 the middle and 2 the end.
            QCOMPARE(option.viewItemPosition, positions.at(column));
            QVERIFY(!(option.state & QStyle::State_MouseOver));
        }

        QStandardItemModel single(1, 1);
        table.setModel(&single);
        QStyleOptionViewItem option;
        StyledItemDelegate::updateOptionForWholeRowSelection(&option, &table, single.index(0, 0));
        // A single column is first and last at once, which has a position value of its own.
        QCOMPARE(option.viewItemPosition, QStyleOptionViewItem::OnlyOne);

        // Cells of tables that select cells, and other views, are left alone.
        table.setModel(&model);
        table.setSelectionBehavior(QAbstractItemView::SelectItems);
        // The option still holds OnlyOne from the check above. Only a fresh one can show that the
        // call left the position at Invalid.
        option = QStyleOptionViewItem();
        StyledItemDelegate::updateOptionForWholeRowSelection(&option, &table, model.index(0, 1));
        QCOMPARE(option.viewItemPosition, QStyleOptionViewItem::Invalid);
    }

    void backgroundIsDrawnOnlyWhenWanted()
    {
        QStandardItemModel model(1, 1);
        QTableView view;
        view.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        view.setModel(&model);
        BackgroundDelegate delegate;
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = QRect(0, 0, 40, 20);
        option.backgroundBrush = QColor(10, 200, 30);

        // Captures by reference, so the second call sees the changed delegate. Each call starts
        // from a new white image, and white in the middle means nothing was drawn.
        const auto paint = [&] {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate.drawBackground(&painter, option, model.index(0, 0));
            return image.pixelColor(20, 10);
        };
        QCOMPARE(paint(), QColor(10, 200, 30));
        delegate.setDrawBackground(false);
        QCOMPARE(paint(), QColor(Qt::white));
    }

    void childrenOfGroupHeadersGetElevenPoints()
    {
        QStandardItemModel model;
        auto *child = new QStandardItem(QStringLiteral("child"));
        child->setData(true, StyledItemDelegate::GroupChildRole);
        model.appendRow(child);
        model.appendRow(new QStandardItem(QStringLiteral("plain")));
        BackgroundDelegate delegate;
        QStyleOptionViewItem option;
        // A size other than 11, so that the change for the child and the lack of one for the plain
        // row both show.
        option.font.setPointSize(14);
        delegate.initStyleOption(&option, model.index(0, 0));
        QCOMPARE(option.font.pointSize(), 11);
        // Initialising changed the option's font, so the next row needs a new option.
        option = QStyleOptionViewItem();
        option.font.setPointSize(14);
        delegate.initStyleOption(&option, model.index(1, 0));
        QCOMPARE(option.font.pointSize(), 14);

        // Styled as on a Mac, rows get the application's font a point smaller.
        Platform::setStylingOperatingSystem(Platform::Mac);
        // Created after the switch, so the check holds whether a delegate reads the system when
        // built or at each call.
        BackgroundDelegate macDelegate;
        option = QStyleOptionViewItem();
        option.font.setPointSize(14);
        macDelegate.initStyleOption(&option, model.index(1, 0));
        // The 14 points set above play no part here: with an application font of 10 points the row
        // gets 9.
        QCOMPARE(option.font.pointSizeF(), QApplication::font().pointSizeF() - 1);
        Platform::setStylingOperatingSystem(Platform::Linux);
    }
};

CORVANTA_TEST_CLASS(StyledItemDelegateTest)
#include "tst_StyledItemDelegate.moc"
