/*
 * Exercises the action bar that pops up over selected text or over a highlight in a PDF viewport:
 * which buttons it offers, when it comes up or goes away, which signals a click sends, and how it
 * is painted. Most tests build a fixture with a shown viewport and a bar, drive the bar through
 * its setters, and then read the state back from the popover and its buttons. Painting is checked
 * by grabbing widgets into images and testing pixels. The coloured-annotations setting is global,
 * so tests set it before they build the fixture, and it is removed again after each run.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "pdfViewer/ActionBarButton.h"
#include "pdfViewer/ActionBarColorSelector.h"
#include "pdfViewer/ActionBarIconButton.h"
#include "pdfViewer/ActionBarPopover.h"
#include "pdfViewer/ColorSelectorAction.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "shared/settings/Settings.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ColorMenuSelector.h"

#include <QAbstractButton>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Spans x 120 to 209 and y 150 to 165, which lies inside both viewport sizes used here, 500x400
// and 400x300.
const QRect actionBarSelectionRect(120, 150, 90, 16);

// Whether the pixel is the separator's light grey over the bar's background.
bool actionBarSeparatorPixel(const QColor &color)
{
    // Accepts red from 151 to 237 with blue and green close to it. White (red 255) is too light,
    // and the pure blue test icons (red 0) are too dark, so neither counts as separator.
    return color.red() < 238 && color.red() > 150 && qAbs(color.red() - color.blue()) < 8
            && qAbs(color.red() - color.green()) < 12;
}

QIcon actionBarSolidIcon(const QColor &color, int size)
{
    // A single pixmap gives the icon exactly one available size, so a button that needs another
    // size has to scale it.
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class ViewerSelectionActionBarTest : public QObject
{
    Q_OBJECT

    // A shown viewport stand-in with the bar over it.
    struct ActionBarFixture
    {
        // Held by value and declared first, so it exists before the constructor body hands its
        // address to the bar.
        QWidget viewport;
        ViewerSelectionActionBar *bar;
        ActionBarPopover *popover;

        ActionBarFixture()
        {
            // Shown before the bar is made, because QWidget::isVisible() is true only when the
            // ancestors are shown as well.
            viewport.resize(500, 400);
            viewport.show();
            bar = new ViewerSelectionActionBar(nullptr, &viewport);
            // The cast gives null if the bar's widget is of another type; the helpers below use
            // the pointer without checking it.
            popover = qobject_cast<ActionBarPopover *>(bar->actionBar());
        }

        SharedAction *action(const QString &name) const
        {
            // Looks the action up by object name among the bar's descendants and gives null for an
            // unknown name. button() and shown() dereference the result, so they need a name that
            // exists.
            return bar->findChild<SharedAction *>(name);
        }
        QAbstractButton *button(const QString &name) const
        {
            // The popover's button belongs to the action that the shared action provides for this
            // widget, not to the shared action itself, hence the two-step lookup.
            return popover->button(action(name)->actionForWidget(popover));
        }
        // Searches by type alone, which is enough as long as the bar has one colour action.
        ColorSelectorAction *colorAction() const { return bar->findChild<ColorSelectorAction *>(); }
        QAbstractButton *colorButton() const { return popover->button(colorAction()); }
        // isVisibleTo() asks whether the button would show if the popover did. That lets tests
        // check the button set even while the bar is dismissed, where isVisible() would be false
        // for each button.
        bool shown(const QString &name) const { return button(name)->isVisibleTo(popover); }
        bool colorShown() const { return colorButton()->isVisibleTo(popover); }
    };

    // Call this before building a fixture, since a colour selector reads the setting when it is
    // made.
    static void setColoredAnnotations(bool on)
    {
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, on);
    }

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early, so a changed setting does not leak into the next run.
    void cleanup() { Settings::global()->remove(Settings::Feature_ColoredAnnotations); }

    void buttonsComeInOrderWithTheirTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // The positions skip 2, which is the colour selector's place and is checked in the test
        // body.
        QTest::newRow("add highlight") << "addHighlight" << 0 << "Add Highlight"
                                       << "Highlight this text";
        QTest::newRow("add note") << "addNoteAction" << 1 << "Add Note"
                                  << "Highlight this text and add a note";
        QTest::newRow("copy") << "copyAction" << 3 << "Copy"
                              << "Copy the selected text to the clipboard";
        QTest::newRow("delete") << "deleteHighlightAction" << 4 << "Delete highlight"
                                << "Delete the selected highlight";
    }

    void buttonsComeInOrderWithTheirTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        ActionBarFixture f;
        SharedAction *action = f.action(name);
        // A failed QVERIFY returns from the test, so the dereferences below are not reached with a
        // null action.
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->toolTip(), toolTip);
        QVERIFY(action->shortcut().isEmpty());
        QAbstractButton *button = f.button(name);
        QVERIFY(qobject_cast<ActionBarIconButton *>(button));
        QCOMPARE(button->toolTip(), toolTip);
        QVERIFY(!button->icon().isNull());
        QLayout *row = f.popover->contentWidget()->layout();
        // indexOf() gives -1 for a widget outside the layout. Copy at 3 comes directly after the
        // colour selector at 2, so the separator between them takes up no layout slot.
        QCOMPARE(row->indexOf(button), position);
        // The colour selector sits between the note and the copy buttons.
        QCOMPARE(row->indexOf(f.colorButton()), 2);
        QVERIFY(qobject_cast<ActionBarColorSelector *>(f.colorButton()));
    }

    void newBarIsDismissed_data()
    {
        QTest::addColumn<bool>("colored");
        QTest::newRow("plain annotations") << false;
        QTest::newRow("coloured annotations") << true;
    }

    void newBarIsDismissed()
    {
        QFETCH(bool, colored);
        setColoredAnnotations(colored);
        ActionBarFixture f;
        QVERIFY(!f.popover->isActive());
        QVERIFY(!f.popover->isVisible());
        // Expected in both rows: even with coloured annotations on, the bar keeps its colour
        // button hidden until a highlight is selected. The bare popover below shows the contrast,
        // as its selector simply follows the setting.
        QVERIFY(!f.colorShown());
        QVERIFY(f.bar->selectionRect().isNull());
        QCOMPARE(f.popover->objectName(), QStringLiteral("ViewerSelectionActionBar.actionBar"));

        // A colour selector gets its visibility from the setting when made.
        ActionBarPopover popover(PopoverWidget::ParentContainer, &f.viewport);
        ColorSelectorAction colorAction;
        popover.addAction(&colorAction);
        QCOMPARE(popover.button(&colorAction)->isVisibleTo(&popover), colored);
    }

    void selectionPopsTheBarUpOnlyForAValidRectangle_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("active");
        QTest::newRow("valid") << actionBarSelectionRect << true;
        QTest::newRow("null") << QRect() << false;
        // The corners give a width of 150 - 200 + 1 = -49 and a height of 190 - 200 + 1 = -9. The
        // rectangle is therefore invalid without being null, so a check for null alone would not
        // catch it.
        QTest::newRow("inverted") << QRect(QPoint(200, 200), QPoint(150, 190)) << false;
    }

    void selectionPopsTheBarUpOnlyForAValidRectangle()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, active);
        setColoredAnnotations(true);
        ActionBarFixture f;
        // Up over a highlight first, so that every state has to change.
        f.bar->setSelectedAnnotation(QRect(10, 10, 40, 12), PdfWidget::Selection(), false, Qt::red);
        QVERIFY(f.popover->isActive());
        QVERIFY(f.colorShown());

        PdfWidget::Selection selection;
        selection.text = QStringLiteral("cells divide");
        // Start 0 and length 5 cut "cells" out of "cells divide", which is the text expected back
        // below.
        selection.selectionStart = 0;
        selection.selectionLength = 5;
        f.bar->setSelection(rect, selection);
        QCOMPARE(f.popover->isActive(), active);
        QCOMPARE(f.popover->isVisible(), active);
        // The rectangle is stored as given, even when it is invalid and the bar goes away.
        QCOMPARE(f.bar->selectionRect(), rect);
        QCOMPARE(f.bar->selection().selectedText(), QStringLiteral("cells"));
        // The buttons are switched to the text-selection set in all rows, including those where
        // the bar is dismissed.
        QVERIFY(f.shown(QStringLiteral("addHighlight")));
        QVERIFY(f.shown(QStringLiteral("addNoteAction")));
        QVERIFY(f.shown(QStringLiteral("copyAction")));
        QVERIFY(!f.shown(QStringLiteral("deleteHighlightAction")));
        QVERIFY(!f.colorShown());
        if (active)
            QCOMPARE(f.popover->targetRect(), rect);
    }

    void selectionRectFollowsOnlyAShownBar()
    {
        ActionBarFixture f;
        const QRect moved = actionBarSelectionRect.translated(30, 40);
        // On a dismissed bar this only stores the rectangle; it must not bring the bar up.
        f.bar->setSelectionRect(moved);
        QVERIFY(!f.popover->isActive());
        QCOMPARE(f.bar->selectionRect(), moved);

        // An empty selection still pops the bar up, because the rectangle alone decides that.
        f.bar->setSelection(actionBarSelectionRect, PdfWidget::Selection());
        f.bar->setSelectionRect(moved);
        QVERIFY(f.popover->isActive());
        QCOMPARE(f.popover->targetRect(), moved);

        // A null rectangle dismisses a bar that is up, and is stored too.
        f.bar->setSelectionRect(QRect());
        QVERIFY(!f.popover->isActive());
        QCOMPARE(f.bar->selectionRect(), QRect());
    }

    void selectedAnnotationShowsDeleteAndColour_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("colored");
        QTest::addColumn<bool>("colorShown");
        // The colour button needs both conditions: the setting on and the highlight editable. Only
        // one of the four rows meets them.
        QTest::newRow("editable, plain") << false << false << false;
        QTest::newRow("editable, coloured") << false << true << true;
        QTest::newRow("read-only, plain") << true << false << false;
        QTest::newRow("read-only, coloured") << true << true << false;
    }

    void selectedAnnotationShowsDeleteAndColour()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, colored);
        QFETCH(bool, colorShown);
        setColoredAnnotations(colored);
        ActionBarFixture f;
        f.bar->setSelectedAnnotation(actionBarSelectionRect, PdfWidget::Selection(), readOnly,
                                     Qt::green);
        QVERIFY(f.popover->isActive());
        QVERIFY(f.popover->isVisible());
        QVERIFY(!f.shown(QStringLiteral("addHighlight")));
        QVERIFY(f.shown(QStringLiteral("deleteHighlightAction")));
        // For a read-only highlight the delete button stays in view but is disabled, whereas the
        // colour button is hidden.
        QCOMPARE(f.button(QStringLiteral("deleteHighlightAction"))->isEnabled(), !readOnly);
        QCOMPARE(f.colorShown(), colorShown);
        QVERIFY(f.shown(QStringLiteral("addNoteAction")));
        QVERIFY(f.shown(QStringLiteral("copyAction")));
    }

    void annotationEnabledTouchesOnlyAddNote()
    {
        ActionBarFixture f;
        f.bar->setSelection(actionBarSelectionRect, PdfWidget::Selection());
        // Disables the note button without hiding it or dismissing the bar.
        f.bar->setAnnotationEnabled(false);
        QVERIFY(!f.button(QStringLiteral("addNoteAction"))->isEnabled());
        QVERIFY(f.button(QStringLiteral("addHighlight"))->isEnabled());
        QVERIFY(f.button(QStringLiteral("copyAction"))->isEnabled());
        QVERIFY(f.shown(QStringLiteral("addNoteAction")));
        QVERIFY(f.popover->isActive());
        f.bar->setAnnotationEnabled(true);
        QVERIFY(f.button(QStringLiteral("addNoteAction"))->isEnabled());
    }

    void clickEmitsTheButtonsSignalAndDismisses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("onHighlight");
        QTest::addColumn<QByteArray>("signal");
        // The signal is kept as the string made by SIGNAL(), because the string form of QSignalSpy
        // needs the prefix that the macro adds.
        QTest::newRow("add highlight")
                << "addHighlight" << false << QByteArray(SIGNAL(addHighlightClicked()));
        QTest::newRow("add note") << "addNoteAction" << false
                                  << QByteArray(SIGNAL(addNoteClicked()));
        QTest::newRow("copy") << "copyAction" << false << QByteArray(SIGNAL(copyRequested()));
        // The one row that needs a highlight, since the delete button is hidden for a text
        // selection.
        QTest::newRow("delete") << "deleteHighlightAction" << true
                                << QByteArray(SIGNAL(removeHighlight()));
    }

    void clickEmitsTheButtonsSignalAndDismisses()
    {
        QFETCH(QString, name);
        QFETCH(bool, onHighlight);
        QFETCH(QByteArray, signal);
        ActionBarFixture f;
        if (onHighlight)
            f.bar->setSelectedAnnotation(actionBarSelectionRect, PdfWidget::Selection(), false,
                                         Qt::yellow);
        else
            f.bar->setSelection(actionBarSelectionRect, PdfWidget::Selection());
        QVERIFY(QTest::qWaitForWindowExposed(&f.viewport, TestTime::scaled(5000)));
        QVERIFY(f.popover->isVisible());
        // Watches the expected signal by name, while the four spies below cover all the buttons. A
        // wanted count of 1 together with a total of 1 shows that no other button's signal was
        // sent.
        QSignalSpy wanted(f.bar, signal.constData());
        QSignalSpy highlight(f.bar, &ViewerSelectionActionBar::addHighlightClicked);
        QSignalSpy note(f.bar, &ViewerSelectionActionBar::addNoteClicked);
        QSignalSpy copy(f.bar, &ViewerSelectionActionBar::copyRequested);
        QSignalSpy remove(f.bar, &ViewerSelectionActionBar::removeHighlight);

        QAbstractButton *button = f.button(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(highlight.count() + note.count() + copy.count() + remove.count(), 1);
        QVERIFY(!f.popover->isActive());
        QVERIFY(!f.popover->isVisible());
    }

    void choosingAColourEmitsItOnceAndKeepsTheBar()
    {
        setColoredAnnotations(true);
        ActionBarFixture f;
        // Made before the colour is first set, so that an emission caused by the setter would be
        // counted and fail the zero check below.
        QSignalSpy colorChanged(f.bar, &ViewerSelectionActionBar::colorChanged);
        const QColor yellow = Annotation::defaultColorValue(Annotation::YellowColor);
        f.bar->setSelectedAnnotation(actionBarSelectionRect, PdfWidget::Selection(), false, yellow);
        QVERIFY(QTest::qWaitForWindowExposed(&f.viewport, TestTime::scaled(5000)));
        QCOMPARE(colorChanged.count(), 0);
        QCOMPARE(f.colorAction()->color(), yellow);

        auto *selector = qobject_cast<ActionBarColorSelector *>(f.colorButton());
        // Opens the colour menu. The same point, x 15 at half height, lies on the disc and is
        // sampled again once a colour is chosen.
        QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(15, selector->height() / 2));
        ColorMenuSelector *menu = selector->colorMenu();
        QVERIFY(QTest::qWaitForWindowExposed(menu, TestTime::scaled(5000)));
        QAction *blue = nullptr;
        for (QAction *entry : menu->actions()) {
            if (entry->text() == QLatin1String("Blue"))
                blue = entry;
        }
        // Stays null if no entry has this text, and the check stops the test before the geometry
        // lookup.
        QVERIFY(blue);
        const QRect entry = menu->actionGeometry(blue);
        // Moves onto the entry first so that the menu can make it the current one before the click
        // arrives.
        QTest::mouseMove(menu, entry.center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());

        const QColor chosen = Annotation::defaultColorValue(Annotation::BlueColor);
        // Polls while running the event loop, so the signal may arrive after the click call has
        // returned.
        QTRY_COMPARE(colorChanged.count(), 1);
        QCOMPARE(colorChanged.at(0).at(0).value<QColor>(), chosen);
        QCOMPARE(f.colorAction()->color(), chosen);
        QVERIFY(f.popover->isActive());
        QTRY_VERIFY(!menu->isVisible());
        // Counted again once the menu has closed, to catch a second emission that comes late.
        QCOMPARE(colorChanged.count(), 1);
        // The disc shows the new colour.
        const QImage image = selector->grab().toImage();
        QCOMPARE(image.pixelColor(15, selector->height() / 2), chosen);

        // Showing another highlight's colour is no choice.
        f.bar->setSelectedAnnotation(actionBarSelectionRect, PdfWidget::Selection(), false,
                                     Qt::red);
        QCOMPARE(f.colorAction()->color(), QColor(Qt::red));
        QCOMPARE(colorChanged.count(), 1);
    }

    void separatorIsDrawnAfterItsButton_data()
    {
        QTest::addColumn<int>("separatorAfter");
        // The separator is added just before the action with this index. With 2 it falls between
        // the second and third buttons; with 0 there is no button before it, and nothing may be
        // drawn.
        QTest::newRow("after two buttons") << 2;
        QTest::newRow("before any button") << 0;
    }

    void separatorIsDrawnAfterItsButton()
    {
        QFETCH(int, separatorAfter);
        QWidget viewport;
        viewport.resize(400, 300);
        viewport.show();
        ActionBarPopover popover(PopoverWidget::ParentContainer, &viewport);
        QList<QAction *> actions;
        for (int i = 0; i < 3; ++i) {
            if (i == separatorAfter)
                popover.addSeperator();
            // Solid blue icons have a red value of 0, so the separator test cannot mistake them
            // for its grey.
            actions.append(new QAction(actionBarSolidIcon(Qt::blue, 16), QString(), &popover));
            popover.addAction(actions.last());
        }
        popover.popup(&viewport, actionBarSelectionRect, Qt::UpArrow);
        QVERIFY(QTest::qWaitForWindowExposed(&viewport, TestTime::scaled(5000)));
        QVERIFY(popover.isVisible());

        const QImage image = popover.grab().toImage();
        QAbstractButton *second = popover.button(actions.at(1));
        // bottomRight() is the last pixel inside the button, so the separator has to start at
        // least one column further right. With a right edge at 63, columns 64 to 67 are accepted.
        const QPoint secondRight = second->mapTo(&popover, second->rect().bottomRight());
        const int y = second->mapTo(&popover, second->rect().center()).y();
        const QWidget *content = popover.contentWidget();
        const int left = content->mapTo(&popover, QPoint(0, 0)).x();
        QList<int> separatorColumns;
        // Leaves out the first and last content columns, so that an edge drawn there is not taken
        // for a separator.
        for (int x = left + 1; x < left + content->width() - 1; ++x) {
            if (actionBarSeparatorPixel(image.pixelColor(x, y)))
                separatorColumns.append(x);
        }
        if (separatorAfter == 0) {
            QVERIFY2(separatorColumns.isEmpty(),
                     qPrintable(QString::number(separatorColumns.size())));
        } else {
            // Needed because the loop below would pass without checking anything if no column was
            // found.
            QVERIFY(!separatorColumns.isEmpty());
            for (int x : separatorColumns) {
                QVERIFY2(x > secondRight.x() && x <= secondRight.x() + 4,
                         qPrintable(QStringLiteral("%1 vs %2").arg(x).arg(secondRight.x())));
            }
        }
    }

    void barSeparatorFollowsTheColourButton()
    {
        setColoredAnnotations(true);
        ActionBarFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.viewport, TestTime::scaled(5000)));
        f.bar->setSelectedAnnotation(actionBarSelectionRect, PdfWidget::Selection(), false,
                                     Qt::yellow);
        // Waits for the layout to place the buttons. Two buttons precede this one in the row, so
        // an x of 0 means it has not been placed yet.
        QTRY_VERIFY(f.colorButton()->x() > 0);
        QAbstractButton *copy = f.button(QStringLiteral("copyAction"));
        const QPoint colorRight
                = f.colorButton()->mapTo(f.popover, QPoint(f.colorButton()->width(), 0));
        // Left edge of a 16 pixel icon centred in the button; a button 32 wide gives (32 - 16) / 2
        // = 8.
        const QPoint copyIcon = copy->mapTo(f.popover, QPoint((copy->width() - 16) / 2, 0));
        QVERIFY(copyIcon.x() > colorRight.x() + 4);

        // Between the colour disc's button and the copy icon.
        const QImage image = f.popover->grab().toImage();
        const int y = f.colorButton()->mapTo(f.popover, f.colorButton()->rect().center()).y();
        QList<int> separatorColumns;
        // Starts 4 columns inside the colour button, so a line painted over the button is found
        // and fails the check below, and stops before the copy icon so that its pixels are not
        // counted.
        for (int x = colorRight.x() - 4; x < copyIcon.x(); ++x) {
            if (actionBarSeparatorPixel(image.pixelColor(x, y)))
                separatorColumns.append(x);
        }
        QVERIFY(!separatorColumns.isEmpty());
        // Here the right edge is the x just past the button, not its last pixel, so the edge
        // column itself is allowed.
        for (int x : separatorColumns)
            QVERIFY(x >= colorRight.x() && x <= colorRight.x() + 4);
    }

    void barLooksTheSameWhateverItShowedBefore()
    {
        setColoredAnnotations(true);
        ActionBarFixture fresh;
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.viewport, TestTime::scaled(5000)));
        fresh.bar->setSelection(actionBarSelectionRect, PdfWidget::Selection());
        // Waits until the row is laid out; otherwise the geometry compared later could be that of
        // an unplaced button.
        QTRY_VERIFY(fresh.button(QStringLiteral("copyAction"))->x() > 0);

        // A bar that showed a highlight with its colour button, whose place
        // the hidden button keeps, now shows a text selection.
        ActionBarFixture used;
        QVERIFY(QTest::qWaitForWindowExposed(&used.viewport, TestTime::scaled(5000)));
        used.bar->setSelectedAnnotation(actionBarSelectionRect, PdfWidget::Selection(), false,
                                        Qt::yellow);
        QTRY_VERIFY(used.colorButton()->x() > 0);
        // Goes straight from the highlight to the text selection without dismissing the bar, so
        // leftovers of the earlier state would show up in the comparison.
        used.bar->setSelection(actionBarSelectionRect, PdfWidget::Selection());
        QTRY_COMPARE(used.button(QStringLiteral("copyAction"))->geometry(),
                     fresh.button(QStringLiteral("copyAction"))->geometry());

        // Compared before the images, so that a difference in size is reported as such and not as
        // a plain image mismatch.
        QCOMPARE(used.popover->size(), fresh.popover->size());
        QCOMPARE(used.popover->grab().toImage(), fresh.popover->grab().toImage());
    }

    void largeIconFillsTheSmallSquare()
    {
        QAction action(actionBarSolidIcon(Qt::red, 32), QString(), nullptr);
        QWidget holder;
        ActionBarIconButton button(&action, &holder);
        QCOMPARE(button.sizeHint(), QSize(32, 28));
        button.resize(button.sizeHint());
        // The icon still offers only its 32 pixel size, so the small square below comes from
        // scaling while painting.
        QCOMPARE(button.icon().availableSizes().first(), QSize(32, 32));

        const QImage image = button.grab().toImage();
        // The 16 pixel square is centred in the 32x28 button: (32 - 16) / 2 = 8 across and (28 -
        // 16) / 2 = 6 down. It covers x 8 to 23 and y 6 to 21.
        const QRect square(8, 6, 16, 16);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool red = image.pixelColor(x, y) == QColor(Qt::red);
                // Fails both for a red pixel outside the square and for a pixel inside that is not
                // exactly red, so blurred edges are not accepted either.
                if (red != square.contains(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void textButtonFollowsItsAction()
    {
        QAction action(QStringLiteral("Copy"), nullptr);
        action.setToolTip(QStringLiteral("Copy the text"));
        QWidget holder;
        ActionBarButton button(&action, &holder);
        QCOMPARE(button.text(), QStringLiteral("Copy"));
        QCOMPARE(button.toolTip(), QStringLiteral("Copy the text"));
        QCOMPARE(button.font().pointSize(), 11);
        const QSize textSize = QFontMetrics(button.font()).boundingRect(button.text()).size();
        // The text's bounding box plus 16 in width and 10 in height; a text of 30x12 would give
        // 46x22.
        QCOMPARE(button.sizeHint(), textSize + QSize(16, 10));
        QCOMPARE(button.minimumSizeHint(), button.sizeHint());

        action.setText(QStringLiteral("Copy all"));
        // Hidden right after the text change, to show that the button takes on the action's text
        // and visibility independently. The holder is never shown, so isVisibleTo() is used in
        // place of isVisible().
        action.setVisible(false);
        QCOMPARE(button.text(), QStringLiteral("Copy all"));
        QVERIFY(!button.isVisibleTo(&holder));
        // The hint has to be worked out from the new, longer text and not kept from the old one.
        QVERIFY(button.sizeHint().width() > textSize.width() + 16);
        action.setVisible(true);
        action.setEnabled(false);
        QVERIFY(button.isVisibleTo(&holder));
        QVERIFY(!button.isEnabled());

        // A disabled button writes in a lighter ink.
        button.resize(button.sizeHint());
        // Grabs the button anew on each call and returns its darkest grey, from 0 for black to 255
        // for white. Since the button is captured by reference, each call sees its current state.
        auto darkest = [&button] {
            const QImage image = button.grab().toImage();
            int darkest = 255;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    darkest = qMin(darkest, qGray(image.pixel(x, y)));
            }
            return darkest;
        };
        const int disabledInk = darkest();
        action.setEnabled(true);
        QVERIFY(button.isEnabled());
        const int enabledInk = darkest();
        QVERIFY2(enabledInk < disabledInk,
                 qPrintable(QStringLiteral("%1 %2").arg(enabledInk).arg(disabledInk)));
        // The comparison above would also hold for two pale inks, so the enabled text must be dark
        // in absolute terms too.
        QVERIFY(enabledInk < 100);
    }
};

CORVANTA_TEST_CLASS(ViewerSelectionActionBarTest)
#include "tst_ViewerSelectionActionBar.moc"
