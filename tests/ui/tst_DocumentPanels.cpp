/*
 * Checks two small panels as they appear on screen: one that explains why details cannot be
 * edited, and one that shows a text with a button. Each panel gets its texts first, then a height
 * computed for a fixed width, and is then shown, because the height depends on the wrapped text.
 * Child widgets are looked up by object name, and the checks cover geometry, colours and signals
 * besides the texts.
 */
#include "common/TestRegistry.h"

#include "ui/DocumentDetailsReadOnlyPanel.h"
#include "ui/DocumentSimpleActionPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class DocumentPanelsTest : public QObject
{
    Q_OBJECT

private slots:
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
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        auto *icon = panel.findChild<QLabel *>(QStringLiteral("label"));
        auto *text = panel.findChild<QLabel *>(QStringLiteral("readOnlyReason"));
        QVERIFY(icon && text);
        QVERIFY(icon->isVisible());
        // QLabel::pixmap() returns a pointer here, null when no pixmap is set, so it is tested
        // before being followed.
        QVERIFY(icon->pixmap() && !icon->pixmap()->isNull());
        QCOMPARE(icon->pixmap()->size(), QSize(16, 16));
        QCOMPARE(text->text(), reason);
        QVERIFY(text->wordWrap());
        // Wrapped onto several lines within the narrow panel.
        QVERIFY(text->height() > 2 * text->fontMetrics().height());
        // The label gets at least the height its text needs at this width, so no line is cut off.
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
        // right() is the last column inside the label, so it must stay below the panel's width.
        QVERIFY(text->geometry().right() < panel.width());
        // Only the icon and the reason.
        const auto labels = panel.findChildren<QWidget *>();
        // findChildren() searches through all levels, so a nested helper widget would be counted
        // too.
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
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        auto *label = panel.findChild<QLabel *>(QStringLiteral("actionLabel"));
        auto *button = panel.findChild<QPushButton *>(QStringLiteral("actionButton"));
        QVERIFY(label && button);
        // text() returns the markup as it was set; the explicit format is what makes the label
        // interpret it.
        QCOMPARE(label->textFormat(), Qt::RichText);
        QCOMPARE(label->text(), QStringLiteral("<b>3</b> documents selected"));
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Save to Library"));

        // The spy listens to the panel and not to the button, so it counts the relayed signal.
        QSignalSpy triggered(&panel, &DocumentSimpleActionPanel::triggered);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);

        // The strip is grey with white text.
        const QImage image = panel.grab().toImage();
        // A point near the left edge, where the background is expected and not text or button.
        const QColor background = image.pixelColor(3, image.height() / 2);
        QCOMPARE(background, QColor(QStringLiteral("grey")));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));

        // Taking the button away must also clear its text, and must leave the label visible and
        // unchanged.
        panel.setButton(false, QString());
        QVERIFY(!button->isVisible());
        QVERIFY(button->text().isEmpty());
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("<b>3</b> documents selected"));
    }
};

CORVANTA_TEST_CLASS(DocumentPanelsTest)
#include "tst_DocumentPanels.moc"
