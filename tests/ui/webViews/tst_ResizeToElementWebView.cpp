/*
 * Shows blocks of known size in a real web view and checks that the page's size hint takes on
 * their height. The view is resized and shown first, and the base class then asks for the contents
 * through loadContents(), which the test page overrides and counts. Later calls of showBlock()
 * replace the contents directly, without adding to that count. A separate test covers the settings
 * and the passing on of wheel events.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/webViews/ResizeToElementWebView.h"

#include <QSignalSpy>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QtTest>

// A page of one block whose height the test sets.
class BlockPage : public ResizeToElementWebView
{
public:
    explicit BlockPage(QWebEngineView *view)
        : ResizeToElementWebView(view)
    { }

    void showBlock(int width, int height)
    {
        // Without the zero margin the body's default one would add to the height, and a block of
        // 120 would not give a hint of exactly 120.
        setHtml(QStringLiteral("<html><body style='margin:0'><div id='block' style='width:%1px;"
                               "height:%2px;background:#8ab'></div></body></html>")
                        .arg(width)
                        .arg(height));
    }

    int loads = 0;

protected:
    void loadContents() override
    {
        ++loads;
        showBlock(180, 120);
    }
};

class ResizeToElementWebViewTest : public QObject
{
    Q_OBJECT

private slots:
    // The view's size hint follows the page's contents as they grow and
    // shrink, with a signal each time.
    void sizeHintFollowsTheContents()
    {
        QWebEngineView view;
        auto *page = new BlockPage(&view);
        // The test never calls setPage(): constructing the page with the view is enough to install
        // it there.
        QCOMPARE(view.page(), static_cast<QWebEnginePage *>(page));
        QCOMPARE(view.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(view.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QVERIFY(!page->sizeHint().isValid());
        // Smaller than the first block of 180 by 120, so a hint of 120 must come from the contents
        // and not from the view.
        view.resize(120, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000)));

        QTRY_COMPARE_WITH_TIMEOUT(page->sizeHint().height(), 120, 20000);
        QCOMPARE(page->loads, 1);
        // Only a lower bound, unlike the height, which has to match exactly.
        QVERIFY(page->sizeHint().width() >= 180);

        QSignalSpy changed(page, &ResizeToElementWebView::sizeChanged);
        page->showBlock(180, 460);
        QTRY_COMPARE_WITH_TIMEOUT(page->sizeHint().height(), 460, 20000);
        QVERIFY(!changed.isEmpty());
        page->showBlock(180, 90);
        QTRY_COMPARE_WITH_TIMEOUT(page->sizeHint().height(), 90, 20000);

        // resizeToElement takes the size as it is, without a signal.
        changed.clear();
        page->resizeToElement();
        QCOMPARE(page->sizeHint().height(), 90);
        QVERIFY(changed.isEmpty());
    }

    void leavesWheelAndDropsToTheWidgetsAround()
    {
        QWebEngineView view;
        auto *page = new BlockPage(&view);
        page->setElementSelector(QStringLiteral("#block"));
        page->setVerticalMargin(6);
        QCOMPARE(page->elementSelector(), QStringLiteral("#block"));
        QCOMPARE(page->verticalMargin(), 6);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Accepted beforehand, so the final check passes only if wheelEvent() itself ignores the
        // event and so leaves it to the parent widgets.
        wheel.accept();
        page->wheelEvent(&wheel);
        QVERIFY(!wheel.isAccepted());
    }
};

CORVANTA_TEST_CLASS(ResizeToElementWebViewTest)
#include "tst_ResizeToElementWebView.moc"
