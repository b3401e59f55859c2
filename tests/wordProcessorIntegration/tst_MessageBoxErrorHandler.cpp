/*
 * Checks the text, format, icon, flags and buttons of the message boxes that
 * MessageBoxErrorHandler opens, and the answer it returns for a manual edit. A handler call blocks
 * until its box ends, so the test passes the call to whileShown(), whose timer fires inside the
 * box's event loop, copies the box's properties into a Seen and then runs the step that ends it.
 * After that the call returns and the test compares the values.
 */
#include "common/TestRegistry.h"

#include "wordProcessorIntegration/MessageBoxErrorHandler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>

#include <functional>

// The boxes a formatting run shows, read and closed as the user would, by a
// timer once the box is up.
class MessageBoxErrorHandlerTest : public QObject
{
    Q_OBJECT

private:
    // Holds copies, because the box may be gone when the test compares. onTop and hasParent start
    // at the opposite of what the tests expect, so a Seen that was never filled fails.
    struct Seen
    {
        QString title;
        QString text;
        QString informativeText;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool onTop = false;
        bool hasParent = true;
        QStringList buttonTexts;
        QString shownInformative; // what the informative label shows
    };

    // Reads the box that the call opens and ends it with the step.
    static Seen whileShown(const std::function<void()> &call,
                           const std::function<void(QMessageBox *)> &end)
    {
        Seen seen;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // Null until a modal window is up; the timer then simply tries again 20 ms later.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the end step, so that no further tick reads the box or ends it twice.
            timer.stop();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.informativeText = box->informativeText();
            seen.format = box->textFormat();
            seen.icon = box->icon();
            seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.hasParent = box->parentWidget() != nullptr;
            for (QAbstractButton *button : box->buttons())
                seen.buttonTexts.append(button->text());
            // Button order depends on the platform, so the texts are sorted and expected lists
            // must be alphabetical.
            seen.buttonTexts.sort();
            // The label is looked up by Qt's internal object name; if it is not found,
            // shownInformative stays empty. Rich text is converted to the plain text a user would
            // see, which loses tags that were taken as markup.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                seen.shownInformative = label->textFormat() == Qt::PlainText
                        ? label->text()
                        : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
            end(box);
        });
        // Must run before call(), which does not return until the box is closed.
        timer.start();
        call();
        return seen;
    }

    static void pressOk(QMessageBox *box)
    {
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }

private slots:
    void errorBox_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // The number shown is the index plus one: -1 gives #0, 4 gives #5 and 0 gives #1. A line
        // break in the message becomes an HTML break.
        QTest::newRow("whole run, two lines")
                << -1 << "Engine stopped\nat line 3"
                << "Problem formatting citation #0<p>Engine stopped<br>at line 3";
        QTest::newRow("cluster 4") << 4 << "Bad item"
                                   << "Problem formatting citation #5<p>Bad item";
        // The box shows rich text, so the handler has to escape the message, quotes included,
        // while its own paragraph tag stays markup.
        QTest::newRow("markup in the message")
                << 0 << "<img src=x> & <a href=\"http://x\">link</a>"
                << "Problem formatting citation #1<p>&lt;img src=x&gt; &amp; &lt;a "
                   "href=&quot;http://x&quot;&gt;link&lt;/a&gt;";
    }

    void errorBox()
    {
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(QString, text);
        MessageBoxErrorHandler handler;
        const Seen seen = whileShown([&] { handler.reportError(index, message); }, pressOk);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.format, Qt::RichText);
        QCOMPARE(seen.title, QStringLiteral("Corvanta Dorazer"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QVERIFY(seen.onTop);
        QVERIFY(!seen.hasParent);
        QCOMPARE(seen.buttonTexts, QStringList {QStringLiteral("OK")});
    }

    void missingStyleBox()
    {
        MessageBoxErrorHandler handler;
        // This box uses plain text, so the id must be passed on unchanged; escaping it would show
        // up as visible entities.
        const QString id = QStringLiteral("http://styles.example.org/<b>odd</b>?a=1&b=2");
        const Seen seen = whileShown([&] { handler.reportMissingStyle(id); }, pressOk);
        QCOMPARE(seen.text, QStringLiteral("The following style is not available:\n%1\n\nPlease "
                                           "choose an alternative.")
                                    .arg(id));
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.title, QStringLiteral("Corvanta Dorazer"));
        QVERIFY(seen.onTop);
        QVERIFY(!seen.hasParent);
    }

    void manualEditQuestion_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("kept");
        QTest::newRow("keep") << "Keep Manual Edit" << true;
        QTest::newRow("undo") << "Undo Manual Edit" << false;
        // An empty ending closes the box without a button, which counts as not keeping the edit.
        QTest::newRow("closed") << "" << false;
    }

    void manualEditQuestion()
    {
        QFETCH(QString, ending);
        QFETCH(bool, kept);
        MessageBoxErrorHandler handler;
        // Starts as the wrong answer, so a call that never sets it fails the test.
        bool answer = !kept;
        const Seen seen = whileShown(
                [&] {
                    answer = handler.confirmManualEdit(QStringLiteral("Lee <i>et al.</i>"),
                                                       QStringLiteral("(Lee, 2001)"));
                },
                [&ending](QMessageBox *box) {
                    if (ending.isEmpty()) {
                        box->close();
                        return;
                    }
                    for (QAbstractButton *button : box->buttons()) {
                        if (button->text() == ending)
                            QTest::mouseClick(button, Qt::LeftButton);
                    }
                });
        QCOMPARE(answer, kept);
        QCOMPARE(seen.text, QStringLiteral("Keep Citation Edit?"));
        QCOMPARE(seen.buttonTexts,
                 QStringList({QStringLiteral("Keep Manual Edit"), QStringLiteral("Undo Manual Edit")}));
        const QString informative = QStringLiteral(
                "The citation 'Lee <i>et al.</i>' has been manually edited.\n\nDo you want to keep "
                "this manual edit or revert to the automatically formatted version: '(Lee, "
                "2001)'?");
        // informativeText() returns the string as it was set, whatever the label makes of it. Had
        // the label read it as HTML, this would still pass and only the shownInformative
        // comparison would fail, with the italic tags gone.
        QCOMPARE(seen.informativeText, informative);
        // The user's text is shown as typed, tags and all.
        QCOMPARE(seen.shownInformative, informative);
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.title, QStringLiteral("Corvanta Dorazer"));
        QVERIFY(seen.onTop);
        QVERIFY(!seen.hasParent);
    }
};

CORVANTA_TEST_CLASS(MessageBoxErrorHandlerTest)
#include "tst_MessageBoxErrorHandler.moc"
