/*
 * Shows each label widget in a small window and checks it from outside, through its size, its
 * text, its cursor, its signals and the pixels it paints. The expected pictures come from plain
 * labels or earlier grabs of the same widget, so no stored images are needed. The helpers above
 * the test class paint a widget on white, count dark pixels, click a link found by its hand
 * cursor, and record which links reached a notification. Tests that depend on layout or hovering
 * first wait until the window is exposed, since before that sizes and mouse positions need not be
 * final.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/LabelLinkNoUnderlined.h"
#include "shared/system/Platform.h"
#include "ui/notifications/NotificationView.h"
#include "ui/widgets/LabelWithElide.h"
#include "ui/widgets/LabelWithPixmap.h"
#include "ui/widgets/LabelWithoutContextMenu.h"
#include "ui/widgets/PaddedLabel.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts the pixels whose gray value lies below 128. The gray value is weighted, so strong colours
// count as dark too: pure red gives 255 * 11 / 32 = 87 and is counted, which lets coloured link
// text and its underline add to the sum.
int labelsTestInk(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

// The widget's own painting on white, without any window background.
QImage labelsTestRender(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground leaves the white fill in place. That makes a label
    // inside a window comparable with a reference label that is a window of its own.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Records the links of its text that were activated.
class LinkRecordingNotification : public Notification
{
public:
    LinkRecordingNotification(const QString &text, const QIcon &icon)
        : Notification(icon, text, false)
    { }

    static QIcon labelsTestIcon()
    {
        // The label test relies on both properties of this picture: it expects a 16 by 16 pixmap
        // and a red pixel at its centre.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    // Appending keeps repeated deliveries visible, so a comparison with a list of one entry also
    // fails when a link arrives twice.
    void linkActivated(const QString &location) override { links.append(location); }

    QStringList links;
};

// Clicks the first link of the label, found by walking along its middle line.
bool labelsTestClickLink(QLabel *label)
{
    // The label changes its cursor as the mouse moves, so each step needs a move before the shape
    // is read. A link that does not cross the middle line, for instance one on another line of
    // wrapped text, is not found and gives false.
    const int y = label->height() / 2;
    for (int x = 1; x < label->width(); ++x) {
        QTest::mouseMove(label, QPoint(x, y));
        if (label->cursor().shape() == Qt::PointingHandCursor) {
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            return true;
        }
    }
    return false;
}

} // namespace

class LabelsTest : public QObject
{
    Q_OBJECT

    const QString m_longText = QStringLiteral("A folder name far too long for the narrow window");

private slots:
    void elidedLabelEndsInAnEllipsisAndDoesNotWidenItsLayout()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *label = new ElidedLabel(m_longText);
        layout->addWidget(label);
        layout->addWidget(new QLabel(QStringLiteral("End")));
        window.resize(160, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        // The full text has to be wider than the 160 pixel window for the checks below to mean
        // anything. A plain label without word wrap would ask the layout for this whole width as
        // its minimum.
        const int textWidth = label->fontMetrics().horizontalAdvance(m_longText);
        QVERIFY(window.minimumSizeHint().width() < textWidth);
        QVERIFY(window.sizeHint().width() < textWidth);
        QCOMPARE(window.width(), 160);
        QVERIFY(label->width() < textWidth);

        // Shown exactly as a plain label showing the text cut with an ellipsis.
        const QString elided = label->fontMetrics().elidedText(m_longText, Qt::ElideRight,
                                                               label->contentsRect().width());
        // Had the text fitted, elidedText would return it unchanged and the picture comparison
        // would pass without any eliding. This check rules that out.
        QVERIFY(elided.endsWith(QChar(0x2026)));
        // The reference gets the label's exact size, and its text was cut to the label's contents
        // width, so the two pictures can be equal pixel for pixel.
        QLabel reference(elided);
        reference.resize(label->size());
        QCOMPARE(labelsTestRender(label), labelsTestRender(&reference));

        // Eliding in the middle keeps both ends.
        label->setElideMode(Qt::ElideMiddle);
        QLabel middle(label->fontMetrics().elidedText(m_longText, Qt::ElideMiddle,
                                                      label->contentsRect().width()));
        middle.resize(label->size());
        QCOMPARE(labelsTestRender(label), labelsTestRender(&middle));
    }

    void labelWithElideShowsMoreWhenWidened()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *label = new LabelWithElide;
        layout->addWidget(label);
        label->setText(m_longText);
        window.resize(120, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        // For this label text() returns the shortened text that is shown, which is why its length
        // can be followed as the window grows.
        const QString narrow = label->text();
        QVERIFY(narrow.endsWith(QChar(0x2026)));

        window.resize(260, 40);
        QTRY_VERIFY(label->text().length() > narrow.length());
        // The 60 extra pixels leave room for the layout's margins. The full text can come back
        // only if the label keeps it apart from the shortened one.
        window.resize(label->fontMetrics().horizontalAdvance(m_longText) + 60, 40);
        QTRY_COMPARE(label->text(), m_longText);
    }

    void paddedLabelIsLargerByItsPadding()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *plain = new QLabel(QStringLiteral("Some text"));
        auto *padded = new PaddedLabel(QStringLiteral("Some text"));
        padded->setPadding(4, 4, 2, 2);
        // The alignment keeps the layout from stretching the labels across the window, so their
        // sizes follow their size hints and differ by the padding alone.
        layout->addWidget(plain, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(padded, 0, Qt::AlignLeft | Qt::AlignTop);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        // The first two paddings add to the width and the last two to the height: 4 + 4 = 8 and 2
        // + 2 = 4.
        QCOMPARE(padded->size(), plain->size() + QSize(8, 4));

        padded->setHorizontalPadding(1);
        padded->setVerticalPadding(3);
        // Each value applies to both sides, so 1 gives 2 in width and 3 gives 6 in height,
        // replacing the earlier padding. The layout reacts through a posted event, hence the
        // repeated comparison.
        QTRY_COMPARE(padded->size(), plain->size() + QSize(2, 6));
    }

    void linkIsUnderlinedWithAHandOnlyUnderTheMouse()
    {
        LabelLinkNoUnderlined label;
        label.setText(QStringLiteral("Visit <a href=\"https://example.org\">the site</a> now"));
        // The added space leaves a strip without text at the right and bottom, which is used later
        // as a place off the link.
        label.resize(label.sizeHint() + QSize(20, 10));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label, TestTime::scaled(5000)));
        // Taken before the mouse is moved, this is the picture the label must return to whenever
        // the link is left.
        const QImage plain = label.grab().toImage();
        QSignalSpy hovered(&label, &QLabel::linkHovered);

        // Over "the site", found by walking along the line.
        const int y = label.height() / 2;
        QPoint overLink;
        // A null QPoint is (0, 0) and stands for "not found". The walk starts at x = 2, so a point
        // that was found can never be mistaken for it.
        for (int x = 2; x < label.width() && overLink.isNull(); x += 2) {
            QTest::mouseMove(&label, QPoint(x, y));
            if (label.cursor().shape() == Qt::PointingHandCursor)
                overLink = QPoint(x, y);
        }
        QVERIFY(!overLink.isNull());
        const QImage underlined = label.grab().toImage();
        QVERIFY(labelsTestInk(underlined) > labelsTestInk(plain));
        // The underline must not show up in text(), so callers that read the label back get what
        // they set.
        QCOMPARE(label.text(),
                 QStringLiteral("Visit <a href=\"https://example.org\">the site</a> now"));

        // Further along the same link nothing changes.
        QTest::mouseMove(&label, overLink + QPoint(3, 0));
        // The walk went in steps of two and stopped at the first hit, so three pixels further is
        // still well within the link's words.
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label.grab().toImage(), underlined);

        // Off the link, over the label's margin: plain again.
        QTest::mouseMove(&label, QPoint(label.width() - 2, label.height() - 2));
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(label.grab().toImage(), plain);

        // Back onto the link and out of the label.
        QTest::mouseMove(&label, overLink);
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        // Sending the event directly runs the label's leave handling at once, without depending on
        // the real pointer.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(label.grab().toImage(), plain);
        // Entering the link, leaving it for the margin and entering it again make three signals;
        // QLabel also reports leaving a link, with an empty string.
        QVERIFY(hovered.count() >= 3);
    }

    void labelWithoutContextMenuKeepsTheMenuFromItsParent()
    {
        QWidget parent;
        // With this policy a context menu event that reaches the parent becomes a signal, which
        // makes its arrival countable.
        parent.setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy requested(&parent, &QWidget::customContextMenuRequested);
        auto *plain = new QLabel(QStringLiteral("plain"), &parent);
        auto *quiet = new LabelWithoutContextMenu(&parent);
        quiet->setText(QStringLiteral("quiet"));

        // QApplication passes a context menu event that a widget ignores on to its parent. The
        // plain label does so and serves as the control case.
        QContextMenuEvent onPlain(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(plain, &onPlain);
        QCOMPARE(requested.count(), 1);
        QContextMenuEvent onQuiet(QContextMenuEvent::Mouse, QPoint(2, 2));
        QApplication::sendEvent(quiet, &onQuiet);
        // The count staying at 1 means that the quiet label ended the event instead of passing it
        // up.
        QCOMPARE(requested.count(), 1);
    }

    void labelWithPixmapShowsNotificationsAsAView()
    {
        LabelWithPixmap view;
        view.resize(300, 60);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000)));
        QObject *object = &view;
        // The cast through the meta-object system must find the same address as the compile-time
        // conversion, so code that holds just a QObject can discover the view.
        QCOMPARE(qobject_cast<NotificationView *>(object), static_cast<NotificationView *>(&view));
        QList<QLabel *> labels = view.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        // Word wrap tells the text label from the pixmap label, so the test does not depend on the
        // order in which the children were created.
        QLabel *textLabel = labels.at(0)->wordWrap() ? labels.at(0) : labels.at(1);
        QLabel *pixmapLabel = textLabel == labels.at(0) ? labels.at(1) : labels.at(0);

        // The test keeps its own shared pointer to each notification, so the recorded links can
        // still be read after the view has moved on.
        QSharedPointer<LinkRecordingNotification> first(new LinkRecordingNotification(
                QStringLiteral("Sync failed: <a href=\"retry\">try again</a>"),
                LinkRecordingNotification::labelsTestIcon()));
        view.addNotification(first);
        QCOMPARE(view.currentNotification(), first.staticCast<Notification>());
        QCOMPARE(textLabel->text(), first->text());
        QCOMPARE(pixmapLabel->pixmap()->size(), QSize(16, 16));
        QCOMPARE(pixmapLabel->grab().toImage().pixelColor(pixmapLabel->width() / 2,
                                                          pixmapLabel->height() / 2),
                 QColor(Qt::red));
        // The pixmap sits left of the text.
        QVERIFY(pixmapLabel->geometry().right() < textLabel->geometry().left());
        QVERIFY(labelsTestClickLink(textLabel));
        QCOMPARE(first->links, QStringList {QStringLiteral("retry")});

        // A new notification takes the links over; one without icon shows none.
        QSharedPointer<LinkRecordingNotification> second(new LinkRecordingNotification(
                QStringLiteral("<a href=\"open\">Open</a> it"), QIcon()));
        view.addNotification(second);
        QCOMPARE(textLabel->text(), second->text());
        QVERIFY(!pixmapLabel->pixmap() || pixmapLabel->pixmap()->isNull());
        // Switching back and forth shows whether old link connections are dropped. One left over
        // would deliver "open" twice or add a second entry to the first notification, and the
        // comparisons below catch both.
        view.addNotification(first);
        view.addNotification(second);
        QVERIFY(labelsTestClickLink(textLabel));
        QCOMPARE(second->links, QStringList {QStringLiteral("open")});
        QCOMPARE(first->links.size(), 1);

        // Dismissing empties the text but keeps the current notification, whereas adding a null
        // pointer clears both.
        view.dismissNotification();
        QVERIFY(textLabel->text().isEmpty());
        QCOMPARE(view.currentNotification(), second.staticCast<Notification>());
        view.addNotification(Notification::Pointer());
        QVERIFY(textLabel->text().isEmpty());
        QVERIFY(!view.currentNotification());
    }

    void labelWithPixmapDrawsATopBorderOnlyInTheMacLook()
    {
        const Platform::OperatingSystem styling = Platform::stylingOperatingSystem();
        LabelWithPixmap view;
        view.resize(120, 40);
        // Reads the middle of the top row of the 120 pixel wide view. Every call paints afresh, so
        // a changed styling system takes effect without the view being shown.
        const auto topRowInk = [&view] {
            const QImage image = labelsTestRender(&view);
            return image.pixel(60, 0) != qRgb(255, 255, 255);
        };
        Platform::setStylingOperatingSystem(Platform::Linux);
        QVERIFY(!topRowInk());
        Platform::setStylingOperatingSystem(Platform::Mac);
        QVERIFY(topRowInk());
        // The switch overrides the look: the Mac styling is still in force here, yet the border
        // must be gone.
        view.setDrawTopBorderOnMac(false);
        QVERIFY(!topRowInk());
        Platform::setStylingOperatingSystem(styling);
    }
};

CORVANTA_TEST_CLASS(LabelsTest)
#include "tst_Labels.moc"
