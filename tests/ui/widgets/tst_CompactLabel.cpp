/*
 * Checks how a rich text label measures, paints and reacts to the mouse, often against a
 * reference: a second document laid out at the same width, or a grab of the whole label. Where a
 * window's layout matters, the window is shown and waited for first, since layouts act through the
 * event loop. The mouse tests find a link by moving the pointer along the label, and queue the
 * answer to the context menu before the click that opens it. An event filter on the application
 * counts layout requests, to tell a label that settles from one that keeps asking.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/text/NoteFormatter.h"
#include "ui/widgets/CompactLabel.h"
#include "ui/widgets/SlidingContainerWidget.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Counts the layout requests that reach a window or any widget inside it.
class CompactLabelLayoutRequests : public QObject
{
public:
    // Installed on the application, the filter sees the events of widgets at any depth, including
    // those added to the window later. The window is not owned and has to outlive this object.
    explicit CompactLabelLayoutRequests(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~CompactLabelLayoutRequests() override { qApp->removeEventFilter(this); }

    // The requests while the event loop runs for that long.
    int countWhileWaiting(int ms)
    {
        // Each call counts its own span only; requests that arrived between two calls are dropped
        // here.
        m_count = 0;
        QTest::qWait(ms);
        return m_count;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check comes before the cast below, which relies on it.
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            // isAncestorOf() is false for the window itself, so the window is compared separately.
            if (widget == m_window || m_window->isAncestorOf(widget))
                ++m_count;
        }
        // Lets the event go on to its receiver: counting must not keep the layouts from running.
        return false;
    }

private:
    QWidget *m_window;
    int m_count = 0;
};

class CompactLabelTest : public QObject
{
    Q_OBJECT

    // A shown window whose layout holds one label with the text.
    struct LabelWindow
    {
        QWidget window;
        // A child of the window, deleted with it; the pointer is good for as long as the struct
        // lives.
        CompactLabel *label;

        explicit LabelWindow(const QString &text)
        {
            auto *layout = new QVBoxLayout(&window);
            label = new CompactLabel(&window);
            layout->addWidget(label);
            label->setText(text);
            window.resize(400, 80);
            window.show();
        }
    };

    // The first point of the label, on its vertical middle, whose anchor is
    // href; null when there is none.
    static QPoint compactLabelLinkPoint(CompactLabel *label, const QString &href)
    {
        // Only the middle row is probed, so the link has to cross it: the texts used with this are
        // short enough for that.
        const int y = label->height() / 2;
        for (int x = 0; x < label->width(); ++x) {
            // A real move, so that the label does its own hover handling and sets the cursor. It
            // also leaves the pointer resting on the link when the point is returned.
            QTest::mouseMove(label, QPoint(x, y));
            if (label->cursor().shape() == Qt::PointingHandCursor) {
                const QRect contents = label->contentsRect();
                // The text is centred vertically in the contents, so its top is half the spare
                // height down. With contents from 0 to 60 and a text 16 high, top is (60 - 16) / 2
                // = 22, and y = 30 is row 8 of the document. x is passed on unshifted, which fits
                // contents that start at the left edge.
                const int top = contents.top()
                        + (contents.height()
                           - qRound(label->document()->documentLayout()->documentSize().height()))
                                / 2;
                if (label->document()->documentLayout()->anchorAt(QPointF(x, y - top)) == href)
                    return QPoint(x, y);
            }
        }
        // A null point is (0, 0). A point that was found has y above 0 as soon as the label is two
        // pixels high, so the two do not get mixed up.
        return QPoint();
    }

    // Whether anything but the background shows: a pixel unlike the first.
    static bool hasInk(const QImage &image)
    {
        // Only an image of a single colour, or an empty one, gives false. It does not matter if
        // the first pixel is itself ink, as the background then differs from it.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
            }
        }
        return false;
    }

    // Answers the next context menu with the entry named choice, after
    // noting the texts it offered.
    static void answerCompactLabelMenu(QStringList *offered, const QString &choice)
    {
        // Has to be queued before the click: the callers read offered as soon as mouseClick()
        // returns, so the timer must fire while the menu is open and the click still being
        // handled. offered is kept as a pointer and has to live until then.
        QTimer::singleShot(50, [offered, choice] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // With no menu open nothing is noted, and the caller's comparison fails on an empty
            // list.
            if (!menu)
                return;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                offered->append(action->text());
                if (action->text() == choice)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            // Either key closes the menu, so the click that opened it can return. Return triggers
            // the active entry, Escape none.
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
    }

private slots:
    void sizeHintIsThePreferredWidthPlusMargins()
    {
        CompactLabel label;
        label.setContentsMargins(3, 4, 5, 6);
        label.setText(QStringLiteral("A notice long enough to wrap at two hundred pixels, and "
                                     "on to another line or two."));
        QCOMPARE(label.wordWrap(), true);
        QCOMPARE(label.preferredWidth(), 200);
        const QSize hint = label.sizeHint();
        // The preferred 200 plus the left and right margins, 3 + 5.
        QCOMPARE(hint.width(), 208);
        QCOMPARE(hint.height(), label.heightForWidth(208));
        // 10 is the top and bottom margins, 4 + 6, so the text itself has to be higher than two
        // lines.
        QVERIFY(hint.height() > 10 + 2 * label.fontMetrics().height());

        label.setPreferredWidth(400);
        // 400 plus the same 8 of margins. The wider text wraps over fewer lines, which makes the
        // hint lower.
        QCOMPARE(label.sizeHint().width(), 408);
        QVERIFY(label.sizeHint().height() < hint.height());

        // Without wrapping the text asks for one line however long it is.
        label.setWordWrap(false);
        QVERIFY(label.sizeHint().width() > 408);
        // Nothing wraps, so even a width of 50 leaves the height at that of the one line.
        QCOMPARE(label.heightForWidth(50), label.sizeHint().height());
    }

    void aClickOnALinkEmitsItsHref()
    {
        LabelWindow f(QStringLiteral("Sync failed. <a href=\"corvanta://retry\">Try again</a>"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        CompactLabel *label = f.label;
        QSignalSpy activated(label, &CompactLabel::linkActivated);
        const QPoint link = compactLabelLinkPoint(label, QStringLiteral("corvanta://retry"));
        // Stops here if no link was found, as a click at the null point would test something else.
        QVERIFY(!link.isNull());
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, link);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("corvanta://retry"));
    }

    void elsewhereAClickOffersCopyText()
    {
        LabelWindow f(QStringLiteral("Read <b>this</b> <a href=\"https://example.org\">link</a>"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        CompactLabel *label = f.label;
        QSignalSpy activated(label, &CompactLabel::linkActivated);
        // A known text beforehand, so that the later comparison can only succeed through the menu
        // entry.
        QApplication::clipboard()->setText(QStringLiteral("before"));

        // Two pixels from the right edge, well past the end of this short text in a window 400
        // wide, so no link lies under it.
        const QPoint blank(label->width() - 2, label->height() / 2);
        QTest::mouseMove(label, blank);
        QStringList offered;
        answerCompactLabelMenu(&offered, QStringLiteral("Copy Text"));
        QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, blank);
        QCOMPARE(offered, QStringList {QStringLiteral("Copy Text")});
        // The text as shown, without its tags or the address of the link.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Read this link"));
        QCOMPARE(activated.count(), 0);
    }

    void linkUnderARestingPointerIsTheCurrentText()
    {
        LabelWindow f(QStringLiteral("<a href=\"https://old.example\">Old notice link</a>"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        CompactLabel *label = f.label;
        const QPoint link = compactLabelLinkPoint(label, QStringLiteral("https://old.example"));
        QVERIFY(!link.isNull());
        // A new notice replaces the text while the pointer rests on the link.
        label->setText(QStringLiteral("Nothing to click"));
        QSignalSpy activated(label, &CompactLabel::linkActivated);
        QStringList offered;
        // No entry is named by the empty choice, so the menu is closed with Escape after its texts
        // are noted.
        answerCompactLabelMenu(&offered, QString());
        // The pointer has not moved since the link was found, so the label gets no new hover to
        // correct what it remembers. With the link gone, a left click opens the menu just as a
        // click on blank text does.
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, link);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(offered, QStringList {QStringLiteral("Copy Text")});
    }

    // The test of the same name runs once for each row. QFETCH() finds a column by its name and
    // type, so both have to match the ones added here.
    void htmlShowsFormattedOtherTextLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("bold");
        QTest::newRow("recognised element") << QStringLiteral("Found <b>3</b> documents")
                                            << QStringLiteral("Found 3 documents") << true;
        QTest::newRow("plain text with brackets")
                << QStringLiteral("if a <c> b & c") << QStringLiteral("if a <c> b & c") << false;
        QTest::newRow("unknown element") << QStringLiteral("<blink>x</blink>")
                                         << QStringLiteral("<blink>x</blink>") << false;
        QTest::newRow("legacy note markup")
                << QStringLiteral("<m:note><m:bold>x</m:bold></m:note>")
                << QStringLiteral("<m:note><m:bold>x</m:bold></m:note>") << false;
    }

    void htmlShowsFormattedOtherTextLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, bold);
        CompactLabel label;
        label.setText(text);
        // text() gives back the source as it was set, whichever way it is shown.
        QCOMPARE(label.text(), text);
        QCOMPARE(label.document()->toPlainText(), shown);
        bool anyBold = false;
        for (QTextBlock block = label.document()->begin(); block.isValid(); block = block.next()) {
            // Weight belongs to the character format of a fragment, so one bold run anywhere in
            // any block is enough.
            for (auto it = block.begin(); !it.atEnd(); ++it)
                anyBold |= it.fragment().charFormat().fontWeight() > QFont::Normal;
        }
        QCOMPARE(anyBold, bold);
    }

    void measuringDoesNotAskForAnotherLayout_data()
    {
        QTest::addColumn<bool>("sliding");
        QTest::addColumn<QString>("change");
        // Two places by three changes, six rows, with names such as "in a layout, preferred
        // width". The change travels as a string that the test compares: a name it does not know
        // would end up in its last branch, the preferred width.
        for (bool sliding : {false, true}) {
            const char *place = sliding ? "in a sliding container, " : "in a layout, ";
            for (const char *change : {"text", "text style sheet", "preferred width"})
                QTest::newRow(qPrintable(QLatin1String(place) + QLatin1String(change)))
                        << sliding << QString::fromLatin1(change);
        }
    }

    // A label that measures itself for its layout at another width than its
    // own must not take the measuring for a change: that asked for a new
    // layout, which measured again, for as long as the label was shown.
    void measuringDoesNotAskForAnotherLayout()
    {
        QFETCH(bool, sliding);
        QFETCH(QString, change);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new CompactLabel;
        label->setText(QStringLiteral("Welcome! To get started add your first <b>document</b> or "
                                      "<b>library</b>, or read <a href=\"x\">the guide</a>."));
        if (sliding) {
            // As the notification bar holds its text.
            auto *container = new SlidingContainerWidget(&window);
            auto *central = new QWidget(container);
            auto *centralLayout = new QHBoxLayout(central);
            centralLayout->addWidget(label);
            container->setCentralWidget(central);
            // Short enough for the slide to be over before counting starts, as its steps may ask
            // for layouts too.
            container->setSlideDuration(50);
            container->slideDown();
            layout->addWidget(container);
        } else {
            layout->addWidget(label);
        }
        // Takes the spare height of the window. Without it the label could be stretched, and its
        // height would no longer be the one for its width.
        layout->addStretch();
        window.resize(420, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        CompactLabelLayoutRequests requests(&window);
        // Lets the requests of showing and sliding run out, so that the next count is of a window
        // at rest.
        QTest::qWait(200);

        // A few stray requests are allowed. A label that answers each layout with a new request
        // would go far past 3 in a second.
        const int atRest = requests.countWhileWaiting(1000);
        QVERIFY2(atRest <= 3, qPrintable(QStringLiteral("%1 layout requests at rest").arg(atRest)));

        const int heightBefore = label->height();
        if (change == QLatin1String("text"))
            label->setText(label->text()
                           + QStringLiteral(" And then a second sentence, long "
                                            "enough to need another line or two."));
        else if (change == QLatin1String("text style sheet"))
            label->setTextStyleSheet(QStringLiteral("* { font-size: 24px; }"));
        else
            label->setPreferredWidth(320);
        // One for each layout on the way up to the window, and no more.
        const int afterChange = requests.countWhileWaiting(1000);
        // At least one, as a change that asks for no layout would leave the label at its old
        // height; at most five, as each request must not lead to another.
        QVERIFY2(
                afterChange >= 1 && afterChange <= 5,
                qPrintable(QStringLiteral("%1 layout requests after the change").arg(afterChange)));
        QCOMPARE(label->height(), label->heightForWidth(label->width()));
        // More text or a larger font needs more height at the same width; a new preferred width
        // need not.
        if (change != QLatin1String("preferred width"))
            QVERIFY(label->height() > heightBefore);
        // Counted once more, as a loop could also start from the new text or style.
        QVERIFY2(requests.countWhileWaiting(1000) <= 3, "layout requests at rest after the change");
    }

    void longTextMeasuresAsItsDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<bool>("measuredHidden");
        // 29 characters repeated 200 times, 5800 in all.
        const QString words = QStringLiteral("several words of a long note ").repeated(200);
        // The name of the row, then the text and its style sheet. One arg() call fills both places
        // marked %1 in the styled text.
        const QVector<QPair<const char *, QPair<QString, QString>>> texts {
                {"plain words", {words, QString()}},
                {"styled markup",
                 {QStringLiteral("<p>%1</p><p><b>%1</b></p>").arg(words),
                  QStringLiteral("p { font-size: 20px; margin: 6px }")}},
                {"a long word", {QString(20000, QLatin1Char('x')), QString()}},
        };
        for (bool measuredHidden : {false, true}) {
            for (const auto &text : texts)
                QTest::newRow(
                        qPrintable(QLatin1String(text.first)
                                   + QLatin1String(measuredHidden ? ", measured hidden" : "")))
                        << text.second.first << text.second.second << measuredHidden;
        }
    }

    // A long text is measured at other widths than the label's own apart
    // from what it shows, and a hidden label's on its document: each size
    // is still that of its document.
    void longTextMeasuresAsItsDocument()
    {
        QFETCH(QString, text);
        QFETCH(QString, styleSheet);
        QFETCH(bool, measuredHidden);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new CompactLabel;
        label->setTextStyleSheet(styleSheet);
        label->setText(text);
        layout->addWidget(label);
        window.resize(420, 300);

        // The reference: a document of its own, set up as the label's is expected to be, whose
        // heights the label has to match.
        SafeTextDocument expected;
        // A QTextDocument has a margin by default, which would add to each height.
        expected.setDocumentMargin(0);
        // Called for its effect: it creates the layout, which otherwise comes into being on first
        // use.
        expected.documentLayout();
        // Has to come before the HTML, as a default style sheet only applies to HTML set after it.
        expected.setDefaultStyleSheet(styleSheet);
        // The same split as the label makes: only recognised HTML is parsed, all else goes in as
        // plain text.
        if (NoteFormatter::classifyMarkup(text) == NoteFormatter::HtmlMarkup)
            expected.setBoundedHtml(text);
        else
            expected.setPlainText(text);
        const auto measuresAsExpected = [&] {
            for (const int width : {120, 200, 333}) {
                // The width sets where lines wrap; a height of -1 leaves the page unbounded, so no
                // page breaks add to the size.
                expected.setPageSize(QSizeF(width, -1));
                QCOMPARE(label->heightForWidth(width),
                         qRound(expected.documentLayout()->documentSize().height()));
            }
            // The label keeps its default preferred width of 200 here, so its hint has to be the
            // height at 200.
            QCOMPARE(label->sizeHint().height(), label->heightForWidth(200));
        };
        if (measuredHidden) {
            measuresAsExpected();
            // A failed QCOMPARE() in the lambda returns from the lambda only, so the test has to
            // ask whether to go on.
            if (QTest::currentTestFailed())
                return;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        // Measured again now that it is shown. In the rows measured hidden this also catches a
        // height kept from before that no longer holds.
        measuresAsExpected();
        if (QTest::currentTestFailed())
            return;
        // The page it paints stays at its own width.
        QCOMPARE(label->document()->pageSize().width(), qreal(label->contentsRect().width()));
    }

    void paintedInPartsShowsWhatItShowsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emboss");
        QTest::addColumn<bool>("flashing");
        QTest::addColumn<int>("height");
        const QString words
                = QStringLiteral("Several words of a note, wrapped over lines; ").repeated(12);
        // 0 for the label's own height for its width.
        QTest::newRow("plain words") << words << false << false << 0;
        QTest::newRow("formatted words with a link")
                << QStringLiteral("<p>%1</p><p><b>%1</b> <a href=\"x\">a link</a> <i>%1</i></p>")
                           .arg(words)
                << false << false << 0;
        QTest::newRow("a long word") << QString(3000, QLatin1Char('x')) << false << false << 0;
        QTest::newRow("centred in a taller label") << words << false << false << 900;
        QTest::newRow("overflowing a shorter label") << words << false << false << 60;
        QTest::newRow("embossed") << QStringLiteral("An embossed notice") << true << false << 0;
        QTest::newRow("on a flashing bar") << words << false << true << 0;
    }

    // Each paint draws the text of the part it paints only: the parts add up
    // to the label painted whole, wherever the text sits in the label.
    void paintedInPartsShowsWhatItShowsWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, emboss);
        QFETCH(bool, flashing);
        QFETCH(int, height);
        CompactLabel label;
        // The text inset in the label.
        label.setContentsMargins(7, 5, 3, 4);
        // Margins, emboss, role and text are all set before heightForWidth() is asked below, as
        // the height may depend on them.
        label.setEmbossEffect(emboss);
        if (flashing)
            label.setForegroundRole(QPalette::HighlightedText);
        label.setText(text);
        const int width = 310;
        // 310 is the full width; the margins of 7 and 3 leave 300 for the text.
        label.resize(width, height > 0 ? height : label.heightForWidth(width));

        const QImage whole = label.grab().toImage();
        // The parts are cut from the image in label coordinates, which needs one image pixel for
        // each label pixel. On a display scaled by 2 the sizes differ and the test stops here.
        QVERIFY(whole.width() == label.width() && whole.height() == label.height());
        // The text shows: more than the background.
        QVERIFY(hasInk(whole.copy(label.contentsRect())));
        // Collects the parts that differ instead of stopping at the first, so one failure shows
        // where in the label they lie.
        QStringList differing;
        // grab() with a rectangle paints that part alone, which must give the same pixels as
        // cutting it out of the whole.
        const auto compare = [&](const QRect &part) {
            if (label.grab(part).toImage() != whole.copy(part))
                differing << QStringLiteral("%1,%2 %3x%4")
                                     .arg(part.x())
                                     .arg(part.y())
                                     .arg(part.width())
                                     .arg(part.height());
        };
        // Bands across the lines, cut at all kinds of places through them,
        // and columns down them.
        for (int y = 0; y < label.height(); y += 11)
            compare(QRect(0, y, width, 11).intersected(label.rect()));
        // 310 is no multiple of 37: the ninth column starts at 296 and is cut to 14 pixels by the
        // label's rectangle.
        for (int x = 0; x < width; x += 37)
            compare(QRect(x, 0, 37, label.height()).intersected(label.rect()));
        // A part bounded on all four sides: x from 103, 77 wide, and at a height of 900, y from
        // 300, 225 high.
        compare(QRect(width / 3, label.height() / 3, width / 4, label.height() / 4));
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral("; "))));
    }

    void minimumHeightIsTheTextsAtItsWidth_data()
    {
        QTest::addColumn<int>("shownWidth");
        QTest::addColumn<int>("laterWidth");
        // 0: the window keeps its width.
        QTest::newRow("wider than the preferred width") << 420 << 0;
        QTest::newRow("narrower than the preferred width") << 150 << 0;
        QTest::newRow("widened once shown") << 150 << 520;
        QTest::newRow("narrowed once shown") << 520 << 150;
    }

    // A window's layout takes its label's minimum height for the window's:
    // the label asks for the height of its text at the width it shows at,
    // not at its preferred width, so the window is neither twice the height
    // the text needs nor too short to show it.
    void minimumHeightIsTheTextsAtItsWidth()
    {
        QFETCH(int, shownWidth);
        QFETCH(int, laterWidth);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // 6 + 6 above and below the label are the 12 added to the text height further down.
        layout->setContentsMargins(5, 6, 5, 6);
        auto *label = new CompactLabel;
        layout->addWidget(label);
        label->setText(QStringLiteral("A notice of several sentences: long enough to wrap over "
                                      "a few lines at the preferred width, over fewer in a wide "
                                      "window and over more in a narrow one. ")
                               .repeated(2));
        // Far too low on purpose, so that the height comes from the layout's minimum.
        window.resize(shownWidth, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        if (laterWidth > 0) {
            window.resize(laterWidth, window.height());
            QTest::qWait(50);
        }
        // As short as the window may be.
        QTRY_VERIFY_WITH_TIMEOUT(window.minimumHeight() > 12, TestTime::scaled(2000));
        window.resize(window.width(), 10);
        const int textHeight = label->heightForWidth(label->width());
        // Guards the row: if the text were as high at 200 as at the width shown, a label that used
        // its preferred width would pass unnoticed.
        QVERIFY(textHeight != label->heightForWidth(200));
        // The layout may still have a request waiting, so the heights are tried again until they
        // settle.
        QTRY_COMPARE_WITH_TIMEOUT(window.minimumHeight(), textHeight + 12, TestTime::scaled(2000));
        QTRY_COMPARE_WITH_TIMEOUT(label->height(), textHeight, TestTime::scaled(2000));
    }

    // A text taller than the screen asks for no more than the screen, and
    // the label shows it from its start.
    void textTallerThanTheScreenShowsFromItsStart()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new CompactLabel;
        layout->addWidget(label);
        label->setText(QStringLiteral("A line of a long note.\n").repeated(2000));
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        const int screenHeight = label->screen()->availableGeometry().height();
        // Makes sure that the text overflows by far, so that the next check is really about the
        // limit.
        QVERIFY(label->heightForWidth(label->width()) > 2 * screenHeight);
        QTRY_COMPARE_WITH_TIMEOUT(label->height(), screenHeight, TestTime::scaled(2000));

        // Ink within the height of a line from the top.
        QVERIFY(hasInk(
                label->grab(QRect(0, 0, label->width(), label->fontMetrics().height())).toImage()));
    }

    void styleSheetAppliesToTheTextAlreadySet()
    {
        CompactLabel label;
        label.setText(QStringLiteral("<a href=\"x\">link</a>"));
        // Set after the text, so the label has to apply it to what it already holds.
        label.setTextStyleSheet(QStringLiteral("a { color: #0f6299 }"));
        const QTextCharFormat format = label.document()->begin().begin().fragment().charFormat();
        // The colour #0f6299 in decimal: 0f is 15, 62 is 98, 99 is 153.
        QCOMPARE(format.foreground().color(), QColor(15, 98, 153));
    }
};

CORVANTA_TEST_CLASS(CompactLabelTest)
#include "tst_CompactLabel.moc"
