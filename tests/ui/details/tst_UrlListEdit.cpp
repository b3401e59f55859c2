/*
 * Checks an editor for a list of URLs, shown as rows with an open button, a text line and a remove
 * button, plus a line for adding more. Cases fill the list, show the form, act on a row found by
 * its text, and compare the resulting list and what the recorder was asked to open. Updates may
 * come after the event that caused them, so most results are waited for. The last table checks the
 * host clean-up, which needs no widget.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/DetailsLineEdit.h"
#include "ui/details/UrlListEdit.h"
#include "ui/widgets/ClearButton.h"
#include "ui/widgets/ImageButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The list editor below a line edit that takes the focus away, with the
// desktop replaced by a recorder of what would have been opened.
struct UrlListEditForm
{
    UrlListEditForm()
        : opener({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                  QStringLiteral("file"), QStringLiteral("smb")})
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        edit = new UrlListEdit(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        layout->addStretch();
        window.resize(400, 300);
    }

    // Kept apart from the constructor so that a case can set the list and the read-only state
    // before the window appears.
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
    }

    void focus(QWidget *widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(widget->hasFocus());
    }

    // Relies on the grid being the first item of the editor's layout. The cast is unchecked, so a
    // change to that layout has to be followed here.
    QGridLayout *grid() const
    {
        return static_cast<QGridLayout *>(edit->layout()->itemAt(0)->layout());
    }

    // The widget in the column of the grid row whose line shows the text.
    QWidget *rowWidget(const QString &text, int column) const
    {
        QGridLayout *rows = grid();
        // A grid layout does not lower its row count when widgets are removed, so a row may be
        // empty and its item null. If two rows show the same text, the first one is taken.
        for (int row = 0; row < rows->rowCount(); ++row) {
            QLayoutItem *lineItem = rows->itemAtPosition(row, 1);
            auto *line = lineItem ? qobject_cast<QLineEdit *>(lineItem->widget()) : nullptr;
            if (line && line->text() == text)
                return rows->itemAtPosition(row, column)->widget();
        }
        return nullptr;
    }

    // The add line is told from the rows by its grey text. It is searched for on each call, so a
    // case gets the line that plays this part at that moment.
    DetailsLineEdit *addLine() const
    {
        for (auto *line : edit->findChildren<DetailsLineEdit *>()) {
            if (line->greyText() == QLatin1String("Add URL..."))
                return line;
        }
        return nullptr;
    }

    // Column 0 holds the open button, column 1 the line and column 2 the remove button. The row
    // must exist, as a null widget cannot be clicked.
    void clickOpen(const QString &text) { QTest::mouseClick(rowWidget(text, 0), Qt::LeftButton); }
    void clickRemove(const QString &text) { QTest::mouseClick(rowWidget(text, 2), Qt::LeftButton); }

    RecordingDesktopOpener opener;
    QWidget window;
    QLineEdit *other;
    UrlListEdit *edit;
};

// The order of the texts is kept, and the comparisons with the edited list depend on it.
QList<QUrl> urls(const QStringList &texts)
{
    QList<QUrl> list;
    for (const QString &text : texts)
        list.append(QUrl(text));
    return list;
}

// Answers the next message box with the button, once it runs; tells whether
// one was asked.
struct QuestionAnswerer
{
    explicit QuestionAnswerer(QMessageBox::StandardButton answer)
    {
        // A modal box runs its own event loop, so the code that caused it may not return until it
        // is answered. The timer still fires inside that loop and looks for the box every 10
        // milliseconds.
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text is copied before the click closes the box, since a case reads it
            // afterwards. The timer stops here, so a second question would go unanswered.
            asked = true;
            text = box->text();
            timer.stop();
            box->button(answer)->click();
        });
        timer.start(10);
    }

    QTimer timer;
    bool asked = false;
    QString text;
};

} // namespace

class UrlListEditTest : public QObject
{
    Q_OBJECT

private slots:
    void typedUrlBecomesARow()
    {
        UrlListEditForm form;
        form.edit->setUrlList({});
        form.show();
        QSignalSpy modified(form.edit, &UrlListEdit::modified);

        // Entering and leaving the empty add line must neither add a row nor report a change. The
        // fixed wait gives a late update time to show itself.
        form.focus(form.addLine());
        form.focus(form.other);
        QTest::qWait(50);
        QVERIFY(form.edit->urlList().isEmpty());
        QCOMPARE(modified.count(), 0);

        form.focus(form.addLine());
        QTest::keyClicks(form.addLine(), QStringLiteral("https://example.org/paper"));
        form.focus(form.other);
        QTRY_COMPARE(form.edit->urlList(), urls({"https://example.org/paper"}));
        // The number of signals for one entry is left open; at least one must come.
        QVERIFY(modified.count() >= 1);
        QVERIFY(form.rowWidget(QStringLiteral("https://example.org/paper"), 0));
        // The typed text has moved to its own row, which leaves the add line empty for the next
        // URL.
        QVERIFY(form.addLine()->text().isEmpty());
    }

    void returnInTheAddLineKeepsTypingThere()
    {
        UrlListEditForm form;
        form.edit->setUrlList({});
        form.show();
        form.focus(form.addLine());
        QTest::keyClicks(form.addLine(), QStringLiteral("https://a.example"));
        QTest::keyClick(form.addLine(), Qt::Key_Return);
        QTRY_COMPARE(form.edit->urlList().size(), 1);
        // The second URL is typed without setting the focus again, so it must be back in the add
        // line once the first has become a row.
        QTRY_VERIFY(form.addLine()->hasFocus());
        QTest::keyClicks(form.addLine(), QStringLiteral("https://b.example"));
        QTest::keyClick(form.addLine(), Qt::Key_Return);
        QTRY_COMPARE(form.edit->urlList(), urls({"https://a.example", "https://b.example"}));
    }

    void clearingARowRemovesIt()
    {
        UrlListEditForm form;
        form.edit->setUrlList(urls({"https://a.example", "https://b.example"}));
        form.show();
        QSignalSpy modified(form.edit, &UrlListEdit::modified);
        QWidget *line = form.rowWidget(QStringLiteral("https://a.example"), 1);
        form.focus(line);
        // Select all and Backspace empty the line in one step. The row goes while its line still
        // has the focus, without the user leaving it.
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Backspace);
        QTRY_COMPARE(form.edit->urlList(), urls({"https://b.example"}));
        QVERIFY(modified.count() >= 1);
        // The line that had the focus is gone, so the focus moves to the add line.
        QTRY_VERIFY(form.addLine()->hasFocus());
    }

    void editingARowChangesItsUrl()
    {
        UrlListEditForm form;
        form.edit->setUrlList(urls({"https://a.example/x"}));
        form.show();
        QSignalSpy modified(form.edit, &UrlListEdit::modified);
        QWidget *line = form.rowWidget(QStringLiteral("https://a.example/x"), 1);
        form.focus(line);
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClicks(line, QStringLiteral("y"));
        QTRY_COMPARE(form.edit->urlList(), urls({"https://a.example/xy"}));
        // One typed character gives exactly one signal. The spy is made after the list was loaded,
        // so loading does not count.
        QCOMPARE(modified.count(), 1);
    }

    // Rows move up when one above them is removed. Each button must still act on the URL beside
    // it, and not on the position its row had at first.
    void rowsActOnTheirUrlsAfterARemoval()
    {
        UrlListEditForm form;
        form.edit->setUrlList(
                urls({"https://a.example", "https://b.example", "https://c.example"}));
        form.show();
        form.clickRemove(QStringLiteral("https://a.example"));
        QTRY_COMPARE(form.edit->urlList(), urls({"https://b.example", "https://c.example"}));

        // This was the third row and is now the second. Opening it before the row above shows a
        // mix-up of the two in either direction.
        form.clickOpen(QStringLiteral("https://c.example"));
        QTRY_COMPARE(form.opener.opened, urls({"https://c.example"}));
        form.clickOpen(QStringLiteral("https://b.example"));
        QTRY_COMPARE(form.opener.opened, urls({"https://c.example", "https://b.example"}));

        form.clickRemove(QStringLiteral("https://c.example"));
        QTRY_COMPARE(form.edit->urlList(), urls({"https://b.example"}));
        // The remaining row has seen removals on both sides of it, and emptying its line must
        // still remove it.
        QWidget *line = form.rowWidget(QStringLiteral("https://b.example"), 1);
        form.focus(line);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Backspace);
        QTRY_VERIFY(form.edit->urlList().isEmpty());
    }

    void openUsesTheTextInTheLine()
    {
        UrlListEditForm form;
        form.edit->setUrlList(urls({"https://a.example/"}));
        form.show();
        QWidget *line = form.rowWidget(QStringLiteral("https://a.example/"), 1);
        form.focus(line);
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClicks(line, QStringLiteral("draft"));
        // Return in a row opens what the line shows now, ending in "draft", and not the URL that
        // was loaded.
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(form.opener.opened, urls({"https://a.example/draft"}));
    }

    void readOnlyOnlyOpens()
    {
        UrlListEditForm form;
        // Set before the list, so the rows made afterwards have to take on the read-only state.
        form.edit->setReadOnly(true);
        form.edit->setUrlList(urls({"https://a.example", "https://b.example"}));
        form.show();
        QVERIFY(!form.addLine()->isVisible());
        for (ClearButton *button : form.edit->findChildren<ClearButton *>())
            QVERIFY(!button->isVisible());
        auto *line
                = qobject_cast<QLineEdit *>(form.rowWidget(QStringLiteral("https://a.example"), 1));
        // The line still takes the focus, but typed characters leave its text alone. Opening goes
        // on working.
        form.focus(line);
        QTest::keyClicks(line, QStringLiteral("zz"));
        QCOMPARE(line->text(), QStringLiteral("https://a.example"));
        form.clickOpen(QStringLiteral("https://b.example"));
        QTRY_COMPARE(form.opener.opened, urls({"https://b.example"}));
        QCOMPARE(form.edit->urlList(), urls({"https://a.example", "https://b.example"}));

        // Going back must bring out the add line and the remove buttons of rows that already
        // exist, without loading the list again.
        form.edit->setReadOnly(false);
        QVERIFY(form.addLine()->isVisible());
        QVERIFY(form.rowWidget(QStringLiteral("https://a.example"), 2)->isVisible());
    }

    // Only web links go to the desktop at once: a file or share link asks
    // first, and goes nowhere unless the user agrees.
    void otherSchemesOpenOnlyWhenConfirmed_data()
    {
        // Rows that expect no question carry the answer No: if one were asked after all, the link
        // would stay closed and the case would fail.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://a.example" << false << int(QMessageBox::No) << true;
        QTest::newRow("ftp") << "ftp://a.example/f" << false << int(QMessageBox::No) << true;
        QTest::newRow("file, declined")
                << "file:///etc/hosts" << true << int(QMessageBox::No) << false;
        QTest::newRow("file, agreed")
                << "file:///etc/hosts" << true << int(QMessageBox::Yes) << true;
        QTest::newRow("share, declined")
                << "smb://server/share" << true << int(QMessageBox::No) << false;
    }

    void otherSchemesOpenOnlyWhenConfirmed()
    {
        QFETCH(QString, url);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        UrlListEditForm form;
        form.edit->setUrlList(urls({url}));
        form.show();
        // Must exist before the click, because the question may hold up the click until it is
        // answered.
        QuestionAnswerer answerer {QMessageBox::StandardButton(answer)};
        form.clickOpen(url);
        // A fixed wait, since some rows expect that nothing is opened, and an empty record would
        // match at once.
        QTest::qWait(200);
        QCOMPARE(answerer.asked, asked);
        // The question has to show the link itself, so that the user knows what they agree to.
        if (asked)
            QVERIFY(answerer.text.contains(url));
        QCOMPARE(form.opener.opened, opened ? urls({url}) : QList<QUrl>());
    }

    void removeInvalidCharsCleansTheHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("cleaned");
        // Only the host is cleaned: the underscore in "a_b" belongs to the path and stays.
        QTest::newRow("underscore") << "http://my_host.example.org/a_b"
                                    << "http://myhost.example.org/a_b";
        // The space goes from the host, while the port and the space in the path are kept.
        QTest::newRow("space") << "https://www.exa mple.com:8080/x y"
                               << "https://www.example.com:8080/x y";
        // A hyphen is dropped at either end of a host label, as this row and the next show.
        QTest::newRow("leading hyphen") << "http://-bad.example.org"
                                        << "http://bad.example.org";
        QTest::newRow("trailing hyphen") << "http://bad-.example.org/"
                                         << "http://bad.example.org/";
        // What stands before the @ is not part of the host, so "us_er" keeps its underscore while
        // "ho_st" loses it.
        QTest::newRow("user information") << "ftp://us_er@ho_st.example/f"
                                          << "ftp://us_er@host.example/f";
        // Two dots in a row enclose an empty label, which is removed together with one of the
        // dots.
        QTest::newRow("empty labels") << "http://a..b.example"
                                      << "http://a.b.example";
        // There is no host between the second and third slash, so nothing is changed.
        QTest::newRow("file link") << "file:///my_dir/a b.pdf"
                                   << "file:///my_dir/a b.pdf";
        // Without a scheme no part is taken for the host, and the text comes back as it was,
        // underscore included.
        QTest::newRow("no scheme") << "www.my_host.org"
                                   << "www.my_host.org";
    }

    void removeInvalidCharsCleansTheHost()
    {
        QFETCH(QString, url);
        QFETCH(QString, cleaned);
        QCOMPARE(UrlListEdit::removeInvalidChars(url), cleaned);
    }
};

CORVANTA_TEST_CLASS(UrlListEditTest)
#include "tst_UrlListEdit.moc"
