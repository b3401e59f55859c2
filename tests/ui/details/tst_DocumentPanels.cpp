/*
 * Shows three small document panels in real windows and checks their texts, child widgets, states
 * and signals. Children are reached by object name through findChild, so the names used here are
 * part of what is checked. A test sets the panel's state first, sizes it through heightForWidth,
 * shows it and waits for exposure before it looks at visibility, clicks or grabs pixels. Each test
 * builds its own panel on the stack, so no state passes from one test to the next.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/DocumentDetailsReadOnlyPanel.h"
#include "ui/details/DocumentDetailsReviewPanel.h"
#include "ui/details/LookupWidget.h"
#include "ui/details/DocumentSimpleActionPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class DocumentPanelsTest : public QObject
{
    Q_OBJECT

    static bool reviewPanelInk(QWidget *widget)
    {
        // Any dark pixel: the spinner or an icon drawn in the widget.
        const QImage image = widget->grab().toImage();
        // Returns at the first pixel whose grey value is below 160, where 0 is black and 255 is
        // white. A light background therefore counts as blank, and an image without pixels gives
        // false.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 160)
                    return true;
            }
        }
        return false;
    }

private slots:
    // QtTest calls this before reviewPanelTexts() and then runs that test once for each row.
    // QFETCH finds a column by its name and needs the type given to addColumn.
    void reviewPanelTexts_data()
    {
        QTest::addColumn<bool>("searchByMetadata");
        QTest::addColumn<QString>("text");
        QTest::newRow("search on") << true
                                   << "These details need reviewing. You can mark them as correct, "
                                      "or search the Corvanta catalog.";
        QTest::newRow("search off") << false << "These details need reviewing.";
    }

    void reviewPanelTexts()
    {
        QFETCH(bool, searchByMetadata);
        QFETCH(QString, text);
        DocumentDetailsReviewPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("panel"));
        panel.setReadOnly(false);
        // Set before the panel is sized: the text is longer with the search on, so
        // heightForWidth(300) has to measure the text that will be shown.
        panel.setSearchByMetadataEnabled(searchByMetadata);
        panel.resize(300, panel.heightForWidth(300));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));

        auto *label = panel.findChild<QLabel *>(QStringLiteral("detailsLabel"));
        auto *confirm = panel.findChild<QPushButton *>(QStringLiteral("confirmButton"));
        auto *search = panel.findChild<QPushButton *>(QStringLiteral("searchButton"));
        QVERIFY(label && confirm && search);
        QCOMPARE(label->text(), text);
        QVERIFY(label->wordWrap());
        QCOMPARE(confirm->text(), QStringLiteral("Details are Correct"));
        QCOMPARE(search->text(), QStringLiteral("Search"));
        QVERIFY(confirm->isVisible() && confirm->isEnabled());
        QVERIFY(search->isVisible());
        QCOMPARE(search->isEnabled(), searchByMetadata);

        QSignalSpy confirmed(&panel, &DocumentDetailsReviewPanel::confirmDocumentClicked);
        QSignalSpy searched(&panel, &DocumentDetailsReviewPanel::searchByTitleClicked);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        // A disabled button ignores the click, so the second row expects 0 signals although the
        // same click was sent.
        QCOMPARE(searched.count(), searchByMetadata ? 1 : 0);
    }

    void reviewPanelFollowsAFailingLookup()
    {
        DocumentDetailsReviewPanel panel;
        panel.setReadOnly(false);
        panel.setSearchByMetadataEnabled(true);
        panel.resize(300, panel.heightForWidth(300));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));
        auto *search = panel.findChild<QPushButton *>(QStringLiteral("searchButton"));
        auto *lookup = panel.findChild<LookupWidget *>(QStringLiteral("searchLookupWidget"));
        QVERIFY(search && lookup);
        QVERIFY(!reviewPanelInk(lookup));

        // The test plays the part of the lookup by calling searchStarted(), searchFailed() and
        // searchSucceeded() itself. While a search runs the button is off, so a click cannot start
        // a second one.
        panel.searchStarted();
        QVERIFY(!search->isEnabled());
        QCOMPARE(lookup->state(), LookupWidget::Retrieving);
        QCOMPARE(lookup->toolTip(), QStringLiteral("Retrieving"));
        // The spinner moves: two frames apart differ.
        const QImage first = lookup->grab().toImage();
        // Runs the event loop and grabs again until a frame differs, so the test does not depend
        // on how long one frame lasts.
        QTRY_VERIFY(lookup->grab().toImage() != first);

        panel.searchFailed();
        QVERIFY(search->isEnabled());
        QCOMPARE(lookup->state(), LookupWidget::Failed);
        // The failure icon without its text.
        const auto labels = lookup->findChildren<QLabel *>();
        int shownTexts = 0;
        int shownIcons = 0;
        for (QLabel *label : labels) {
            if (!label->isVisible())
                continue;
            // The pixmap is tested first, so a label counts once, as an icon or as a text, and a
            // visible label with neither is left out. pixmap() gives a pointer, null when none is
            // set.
            if (label->pixmap() && !label->pixmap()->isNull())
                ++shownIcons;
            else if (!label->text().isEmpty())
                ++shownTexts;
        }
        QCOMPARE(shownIcons, 1);
        QCOMPARE(shownTexts, 0);

        panel.searchStarted();
        panel.searchSucceeded();
        QVERIFY(search->isEnabled());
        QCOMPARE(lookup->state(), LookupWidget::Succeeded);
    }

    void reviewPanelReadOnlyKeepsIconAndText()
    {
        DocumentDetailsReviewPanel panel;
        // The search is switched on first, so read-only has something to override: both buttons
        // must be hidden even so.
        panel.setSearchByMetadataEnabled(true);
        panel.setReadOnly(true);
        panel.resize(300, panel.heightForWidth(300));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));
        QStringList shown;
        for (QWidget *child : panel.findChildren<QWidget *>()) {
            // The parent check limits the list to direct children of the panel, so widgets nested
            // deeper are not reported. isVisible() also needs the parents to be visible, hence the
            // wait for exposure above.
            if (child->isVisible() && child->parentWidget() == &panel)
                shown.append(child->objectName());
        }
        shown.sort();
        QCOMPARE(shown, QStringList({QStringLiteral("detailsLabel"), QStringLiteral("label")}));
    }

    void readOnlyPanelShowsIconAndWrappingReason()
    {
        DocumentDetailsReadOnlyPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("DocumentDetailsReadOnlyPanel"));
        const QString reason = QStringLiteral(
                "This document belongs to a group in which you can only read: ask the group's "
                "owner to give you write access to edit its details.");
        panel.setReason(reason);
        panel.resize(250, panel.heightForWidth(250));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));

        auto *icon = panel.findChild<QLabel *>(QStringLiteral("label"));
        auto *text = panel.findChild<QLabel *>(QStringLiteral("readOnlyReason"));
        QVERIFY(icon && text);
        QVERIFY(icon->isVisible());
        QVERIFY(icon->pixmap() && !icon->pixmap()->isNull());
        QCOMPARE(icon->pixmap()->size(), QSize(16, 16));
        QCOMPARE(text->text(), reason);
        QVERIFY(text->wordWrap());
        // Wrapped onto several lines within the narrow panel.
        QVERIFY(text->height() > 2 * text->fontMetrics().height());
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
        // right() is x + width - 1, so a label that filled all 250 pixels would end at 249 and
        // still pass.
        QVERIFY(text->geometry().right() < panel.width());
        // Only the icon and the reason.
        const auto labels = panel.findChildren<QWidget *>();
        QCOMPARE(labels.size(), 2);
    }

    void actionPanelRelaysItsButton()
    {
        DocumentSimpleActionPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("DocumentSimpleActionPanel"));
        panel.setActionText(QStringLiteral("<b>3</b> documents selected"));
        panel.setButton(true, QStringLiteral("Save to Library"));
        panel.resize(300, panel.heightForWidth(300));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));

        auto *label = panel.findChild<QLabel *>(QStringLiteral("actionLabel"));
        auto *button = panel.findChild<QPushButton *>(QStringLiteral("actionButton"));
        QVERIFY(label && button);
        QCOMPARE(label->textFormat(), Qt::RichText);
        QCOMPARE(label->text(), QStringLiteral("<b>3</b> documents selected"));
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Save to Library"));

        QSignalSpy triggered(&panel, &DocumentSimpleActionPanel::triggered);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);

        // The strip is grey with white text.
        const QImage image = panel.grab().toImage();
        const QColor background = image.pixelColor(3, image.height() / 2);
        // The colour name grey means 128, 128, 128. Qt::gray is the lighter 160, 160, 164 and
        // would not match.
        QCOMPARE(background, QColor(QStringLiteral("grey")));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));

        panel.setButton(false, QString());
        QVERIFY(!button->isVisible());
        QVERIFY(button->text().isEmpty());
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("<b>3</b> documents selected"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the code that moc generates for it is included below,
// after the full class definition it refers to.
CORVANTA_TEST_CLASS(DocumentPanelsTest)
#include "tst_DocumentPanels.moc"
