/*
 * Checks that UserEditDetector emits textChangedManually when the text of a registered editor
 * differs between gaining and losing the keyboard focus, and stays silent otherwise. A test gives
 * one editor the focus, changes its text by key presses or by a setter, moves the focus to another
 * widget and then looks at what a QSignalSpy recorded. Focus moves only in an active window, so
 * the tests activate the window first and wait for hasFocus after every setFocus. Each test builds
 * its own window and detector, so no remembered text passes from one test to the next.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/UserEditDetector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

// A window with a title field, a notes field and a type combo box, all
// registered with one detector, as the metadata editor does.
struct UserEditDetectorForm
{
    UserEditDetectorForm()
    {
        // addWidget makes the window the parent of each widget, so the window deletes them and the
        // plain pointers below need no delete.
        auto *layout = new QVBoxLayout(&window);
        // The window's first focus goes to a field the detector does not watch.
        for (QWidget *widget : {static_cast<QWidget *>(other), static_cast<QWidget *>(title),
                                static_cast<QWidget *>(notes), static_cast<QWidget *>(type)})
            layout->addWidget(widget);
        // A combo box has a line edit only while it is editable; setEditText and lineEdit() in the
        // tests depend on it.
        type->setEditable(true);
        detector.registerEditor(DocumentEnums::TitleField, title);
        detector.registerEditor(DocumentEnums::AbstractField, notes);
        detector.registerEditor(DocumentEnums::TypeField, type);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Waits for the window to become active and then for the focus to reach the unwatched field,
    // so that the first setFocus of a test is a real focus change. Returns false when either does
    // not happen in time.
    bool activate()
    {
        return QTest::qWaitForWindowActive(&window, TestTime::scaled(5000))
                && TestTime::waitFor([this] { return other->hasFocus(); });
    }

    QWidget window;
    QLineEdit *other = new QLineEdit;
    QLineEdit *title = new QLineEdit;
    QTextEdit *notes = new QTextEdit;
    QComboBox *type = new QComboBox;
    // Declared last and therefore destroyed first, before the window deletes the editors
    // registered here.
    UserEditDetector detector;
};

class UserEditDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void typedEditIsReported()
    {
        UserEditDetectorForm form;
        QVERIFY(form.activate());
        // Set before the title gets the focus, so this is the text the later edit is compared
        // with.
        form.title->setText(QStringLiteral("Old title"));
        QSignalSpy spy(&form.detector, &UserEditDetector::textChangedManually);

        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        // End puts the cursor behind the text without a selection, so the typed characters are
        // appended and replace nothing.
        QTest::keyClick(form.title, Qt::Key_End);
        QTest::keyClicks(form.title, QStringLiteral(" revised"));
        // Typing alone reports nothing; the signal is due when the focus leaves the field.
        QCOMPARE(spy.count(), 0);
        form.notes->setFocus();
        QTRY_VERIFY(form.notes->hasFocus());

        QCOMPARE(spy.count(), 1);
        // The arguments are the field, the text at focus in and the text at focus out, in that
        // order.
        QCOMPARE(spy.at(0).at(0).value<Document::Field>(), DocumentEnums::TitleField);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Old title"));
        QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("Old title revised"));
    }

    void unchangedOrRevertedIsNotReported_data()
    {
        QTest::addColumn<bool>("typeAndRevert");
        QTest::newRow("left unchanged") << false;
        QTest::newRow("changed back") << true;
    }

    void unchangedOrRevertedIsNotReported()
    {
        QFETCH(bool, typeAndRevert);
        UserEditDetectorForm form;
        QVERIFY(form.activate());
        form.title->setText(QStringLiteral("Same"));
        QSignalSpy spy(&form.detector, &UserEditDetector::textChangedManually);

        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        if (typeAndRevert) {
            QTest::keyClick(form.title, Qt::Key_End);
            QTest::keyClicks(form.title, QStringLiteral("xy"));
            // Two Backspace presses take "Samexy" back to "Same". The texts at both ends of the
            // visit are then equal, although keys were pressed.
            QTest::keyClick(form.title, Qt::Key_Backspace);
            QTest::keyClick(form.title, Qt::Key_Backspace);
        }
        form.notes->setFocus();
        QTRY_VERIFY(form.notes->hasFocus());
        QCOMPARE(form.title->text(), QStringLiteral("Same"));
        QCOMPARE(spy.count(), 0);
    }

    void programValueWhileUnfocusedIsNotReported()
    {
        UserEditDetectorForm form;
        QVERIFY(form.activate());
        QSignalSpy spy(&form.detector, &UserEditDetector::textChangedManually);

        // The title is visited once, so the detector has remembered a text.
        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        form.notes->setFocus();
        QTRY_VERIFY(form.notes->hasFocus());

        // Both values arrive while their editors have no focus. If the title were still compared
        // with the empty text of its first visit, the second visit would report a change from ""
        // to "From a lookup".
        form.title->setText(QStringLiteral("From a lookup"));
        form.type->setEditText(QStringLiteral("Journal"));
        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        form.notes->setFocus();
        QTRY_VERIFY(form.notes->hasFocus());
        QCOMPARE(spy.count(), 0);

        // The combo box's text is compared too.
        form.type->setFocus();
        QTRY_VERIFY(form.type->hasFocus());
        // With everything selected, "Book" replaces "Journal" and is not added to it.
        form.type->lineEdit()->selectAll();
        QTest::keyClicks(form.type->lineEdit(), QStringLiteral("Book"));
        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        // The spy has been counting since before the first visit, so 1 also confirms that the
        // title's visits added nothing.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Document::Field>(), DocumentEnums::TypeField);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Journal"));
        QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("Book"));
    }

    void otherWidgetsAreNotFiltered()
    {
        // Counts what reaches the detector's filter, per watched object.
        struct CountingDetector : UserEditDetector
        {
            // A new key starts at 0 in operator[], and value() gives 0 for a widget that never
            // reached the filter.
            QHash<QObject *, int> seen;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                ++seen[watched];
                // Passing the event on keeps the detector working as usual while it is counted.
                return UserEditDetector::eventFilter(watched, event);
            }
        } detector;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *check = new QCheckBox(QStringLiteral("Favourite"));
        auto *title = new QLineEdit;
        layout->addWidget(check);
        layout->addWidget(title);
        detector.registerEditor(DocumentEnums::FavouriteField, check);
        detector.registerEditor(DocumentEnums::TitleField, title);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));

        check->setFocus();
        QTRY_VERIFY(check->hasFocus());
        QTest::keyClick(check, Qt::Key_Space);
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        // The space key toggled the box, so the check box did receive events, and its count of 0
        // means that they bypassed the filter.
        QVERIFY(check->isChecked());
        QCOMPARE(detector.seen.value(check), 0);
        QVERIFY(detector.seen.value(title) > 0);
    }

    // Bold text changes the HTML of the notes but not their plain text, so the first visit must
    // stay silent while one added character is reported.
    void textEditComparesPlainText()
    {
        UserEditDetectorForm form;
        QVERIFY(form.activate());
        form.notes->setPlainText(QStringLiteral("Some notes"));
        QSignalSpy spy(&form.detector, &UserEditDetector::textChangedManually);

        form.notes->setFocus();
        QTRY_VERIFY(form.notes->hasFocus());
        form.notes->selectAll();
        form.notes->setFontWeight(QFont::Bold);
        // Confirms that the formatting took effect; without it the silence checked below would
        // prove nothing.
        QVERIFY(form.notes->toHtml().contains(QStringLiteral("font-weight")));
        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        QCOMPARE(spy.count(), 0);

        form.notes->setFocus();
        QTRY_VERIFY(form.notes->hasFocus());
        // Drops the selection left by selectAll; otherwise "!" would replace all the notes.
        form.notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(form.notes, QStringLiteral("!"));
        form.title->setFocus();
        QTRY_VERIFY(form.title->hasFocus());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Document::Field>(), DocumentEnums::AbstractField);
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Some notes"));
        QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("Some notes!"));
    }
};

CORVANTA_TEST_CLASS(UserEditDetectorTest)
#include "tst_UserEditDetector.moc"
