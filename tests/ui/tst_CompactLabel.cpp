/*
 * Drives CompactLabel with simulated pointer moves, clicks and menu keys, and checks its size
 * hint, text handling and style sheet. Two static helpers serve the mouse tests: one searches for
 * a point over a given link, the other arms a timer that answers the popup menu while the click is
 * still being handled. A mouse test therefore shows its window first, then picks its point, arms
 * the answer if a menu is due, and clicks last. The tests without a window question the label and
 * its document directly.
 */
#include "common/TestRegistry.h"

#include "ui/widgets/CompactLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class CompactLabelTest : public QObject
{
    Q_OBJECT

    // The first point of the label, on its vertical middle, whose anchor is
    // href; null when there is none.
    static QPoint compactLabelLinkPoint(CompactLabel *label, const QString &href)
    {
        const int y = label->height() / 2;
        for (int x = 0; x < label->width(); ++x) {
            // The label sets the hand cursor in response to pointer moves, so every pixel is
            // probed with a move of its own before the cursor is read.
            QTest::mouseMove(label, QPoint(x, y));
            if (label->cursor().shape() == Qt::PointingHandCursor) {
                const QRect contents = label->contentsRect();
                // The text is taken to be centred vertically within the contents. With contents
                // starting at 4 and 60 high and a document 20 high, top is 4 + (60 - 20) / 2 = 24.
                // anchorAt() wants document coordinates, hence y - top; x goes in unshifted, which
                // presumes no left margin.
                const int top = contents.top()
                        + (contents.height()
                           - qRound(label->document()->documentLayout()->documentSize().height()))
                                / 2;
                // The cursor tells only that some link is there; the comparison makes sure it is
                // the wanted one.
                if (label->document()->documentLayout()->anchorAt(QPointF(x, y - top)) == href)
                    return QPoint(x, y);
            }
        }
        return QPoint();
    }

    // Answers the next context menu with the entry named choice, after
    // noting the texts it offered.
    static void answerCompactLabelMenu(QStringList *offered, const QString &choice)
    {
        // Arm this before the click. The callers check the offered texts straight after
        // mouseClick(), so the menu has to be answered from within that call, by a timer that
        // fires while the menu is open.
        QTimer::singleShot(50, [offered, choice] {
            // Without a popup the list stays empty, and the caller's comparison of the offered
            // texts fails.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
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
            // Return triggers the entry made active above, while Escape closes the menu without
            // choosing when no text matched. The menu is closed in both cases, so the click can
            // return.
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
    }

private slots:
    void sizeHintIsThePreferredWidthPlusMargins()
    {
        CompactLabel label;
        // Four different margins, so that a swapped or forgotten side changes the sums below.
        label.setContentsMargins(3, 4, 5, 6);
        label.setText(QStringLiteral("A notice long enough to wrap at two hundred pixels, and "
                                     "on to another line or two."));
        QCOMPARE(label.wordWrap(), true);
        QCOMPARE(label.preferredWidth(), 200);
        const QSize hint = label.sizeHint();
        // The preferred width counts the text alone: 200 + 3 + 5 = 208 with the left and right
        // margins.
        QCOMPARE(hint.width(), 208);
        // heightForWidth() takes the outer width, margins included, so it is asked for 208 and not
        // 200.
        QCOMPARE(hint.height(), label.heightForWidth(208));
        // The 10 is the top and bottom margins, 4 + 6. What remains has to exceed two lines of
        // text, which proves that the notice wrapped.
        QVERIFY(hint.height() > 10 + 2 * label.fontMetrics().height());

        label.setPreferredWidth(400);
        QCOMPARE(label.sizeHint().width(), 408);
        QVERIFY(label.sizeHint().height() < hint.height());

        // Without wrapping the text asks for one line however long it is.
        label.setWordWrap(false);
        QVERIFY(label.sizeHint().width() > 408);
        // With wrapping off, even a width of 50 must not add lines.
        QCOMPARE(label.heightForWidth(50), label.sizeHint().height());
    }

    void aClickOnALinkEmitsItsHref()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new CompactLabel(&window);
        layout->addWidget(label);
        label->setText(QStringLiteral("Sync failed. <a href=\"corvanta://retry\">Try again</a>"));
        window.resize(400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy exists before the search for the link, so the single emission counted below also
        // shows that moving the pointer over the link emits nothing.
        QSignalSpy activated(label, &CompactLabel::linkActivated);
        const QPoint link = compactLabelLinkPoint(label, QStringLiteral("corvanta://retry"));
        QVERIFY(!link.isNull());
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, link);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("corvanta://retry"));
    }

    void elsewhereAClickOffersCopyText()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new CompactLabel(&window);
        layout->addWidget(label);
        label->setText(QStringLiteral("Read <b>this</b> <a href=\"https://example.org\">link</a>"));
        window.resize(400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy activated(label, &CompactLabel::linkActivated);
        // A known clipboard text beforehand makes sure that the text found later was put there by
        // the menu entry.
        QApplication::clipboard()->setText(QStringLiteral("before"));

        // Two pixels from the right edge lies well past this short text in a window 400 wide, so
        // no link is under the pointer.
        const QPoint blank(label->width() - 2, label->height() / 2);
        QTest::mouseMove(label, blank);
        QStringList offered;
        answerCompactLabelMenu(&offered, QStringLiteral("Copy Text"));
        QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, blank);
        QCOMPARE(offered, QStringList {QStringLiteral("Copy Text")});
        // The copy holds the text as shown, without the bold and link tags.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Read this link"));
        QCOMPARE(activated.count(), 0);
    }

    void linkUnderARestingPointerIsTheCurrentText()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new CompactLabel(&window);
        layout->addWidget(label);
        label->setText(QStringLiteral("<a href=\"https://old.example\">Old notice link</a>"));
        window.resize(400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint link = compactLabelLinkPoint(label, QStringLiteral("https://old.example"));
        QVERIFY(!link.isNull());
        // A new notice replaces the text while the pointer rests on the link.
        label->setText(QStringLiteral("Nothing to click"));
        QSignalSpy activated(label, &CompactLabel::linkActivated);
        QStringList offered;
        answerCompactLabelMenu(&offered, QString());
        // No pointer move comes between the new text and this click. The label has to look up the
        // link at the moment of the click, since one remembered from the earlier hover would still
        // emit the old address.
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, link);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(offered, QStringList {QStringLiteral("Copy Text")});
    }

    void htmlShowsFormattedOtherTextLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("bold");
        QTest::newRow("recognised element")
                << QStringLiteral("Found <b>3</b> documents") << QStringLiteral("Found 3 documents")
                << true;
        QTest::newRow("plain text with brackets")
                << QStringLiteral("if a <c> b & c") << QStringLiteral("if a <c> b & c") << false;
        // Having the shape of a tag is not enough: an element that is not recognised leaves the
        // whole text literal, brackets included.
        QTest::newRow("unknown element")
                << QStringLiteral("<blink>x</blink>") << QStringLiteral("<blink>x</blink>") << false;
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
        // text() gives back what was set, whichever way the document shows it.
        QCOMPARE(label.text(), text);
        QCOMPARE(label.document()->toPlainText(), shown);
        bool anyBold = false;
        // Weight belongs to the character format of a fragment, so the loop visits each fragment
        // of each block and notes whether one is heavier than normal.
        for (QTextBlock block = label.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                anyBold |= it.fragment().charFormat().fontWeight() > QFont::Normal;
        }
        QCOMPARE(anyBold, bold);
    }

    void styleSheetAppliesToTheTextAlreadySet()
    {
        CompactLabel label;
        label.setText(QStringLiteral("<a href=\"x\">link</a>"));
        // A QTextDocument applies its default style sheet only to HTML set afterwards, so the
        // label has to set its text again for the colour to reach this link.
        label.setTextStyleSheet(QStringLiteral("a { color: #0f6299 }"));
        const QTextCharFormat format = label.document()->begin().begin().fragment().charFormat();
        // The same colour in decimal: 0x0f = 15, 0x62 = 98, 0x99 = 153.
        QCOMPARE(format.foreground().color(), QColor(15, 98, 153));
    }
};

CORVANTA_TEST_CLASS(CompactLabelTest)
#include "tst_CompactLabel.moc"
