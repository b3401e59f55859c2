#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/chrome/SearchField_mac.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/widgets/SearchLineEdit.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Both fields pass one behaviour table: every test runs once per class.
class SearchFieldTest : public QObject
{
    Q_OBJECT

    struct Window
    {
        QWidget window;
        SearchField *field = nullptr;
        SearchLineEdit *edit = nullptr;
        QLineEdit *other = new QLineEdit;

        explicit Window(const QString &kind)
        {
            if (kind == QLatin1String("mac"))
                field = new SearchField_mac;
            else
                field = new SearchField_qt;
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(field);
            layout->addWidget(other);
            edit = field->findChild<SearchLineEdit *>();
        }

        bool show()
        {
            window.show();
            window.activateWindow();
            return QTest::qWaitForWindowActive(&window, TestTime::scaled(5000));
        }
    };

    static void addKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("SearchField_qt") << QStringLiteral("qt");
        QTest::newRow("SearchField_mac") << QStringLiteral("mac");
    }

    // The mac field's signals arrive queued: hand them over.
    static void deliverQueued() { QCoreApplication::processEvents(); }

    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList result;
        for (const QList<QVariant> &arguments : spy)
            result.append(arguments.first().toString());
        return result;
    }

private slots:
    void disablingHidesTheTextAndEnablingReportsIt_data() { addKinds(); }

    void disablingHidesTheTextAndEnablingReportsIt()
    {
        QFETCH(QString, kind);
        Window w(kind);
        QSignalSpy updated(w.field, &SearchField::searchUpdated);
        w.field->setText(QStringLiteral("abc"));
        QTRY_COMPARE(updated.count(), 2); // at once, and after the pause
        updated.clear();

        w.field->setEnabled(false);
        QVERIFY(!w.field->isEnabled());
        QVERIFY(!w.edit->isEnabled());
        QVERIFY(w.field->text().isEmpty());
        QCOMPARE(w.edit->text(), QStringLiteral("abc"));
        w.field->setEnabled(false);
        deliverQueued();
        QCOMPARE(updated.count(), 0);

        w.field->setEnabled(true);
        deliverQueued();
        QCOMPARE(texts(updated), QStringList {QStringLiteral("abc")});
        QCOMPARE(w.field->text(), QStringLiteral("abc"));
        w.field->setEnabled(true);
        deliverQueued();
        QCOMPARE(updated.count(), 1);
    }

    // A disabled window (a modal dialog's owner, a sign-out) does not take
    // the field's own state: its text stays, and the field's own switch
    // still decides what it reports once the window is enabled again.
    void aDisabledParentLeavesTheFieldsOwnState_data() { addKinds(); }

    void aDisabledParentLeavesTheFieldsOwnState()
    {
        QFETCH(QString, kind);
        Window w(kind);
        w.field->setText(QStringLiteral("abc"));

        w.window.setEnabled(false);
        QVERIFY(w.field->isEnabled());
        QCOMPARE(w.field->text(), QStringLiteral("abc"));

        // Switched off while the window is disabled, it stays off after.
        w.field->setEnabled(false);
        w.window.setEnabled(true);
        QVERIFY(!w.field->isEnabled());
        QVERIFY(!w.edit->isEnabled());
        QVERIFY(w.field->text().isEmpty());
        w.field->setEnabled(true);
        QCOMPARE(w.field->text(), QStringLiteral("abc"));
    }

    void setTextReportsEvenAnUnchangedText_data() { addKinds(); }

    void setTextReportsEvenAnUnchangedText()
    {
        QFETCH(QString, kind);
        Window w(kind);
        QSignalSpy updated(w.field, &SearchField::searchUpdated);
        w.field->setText(QStringLiteral("abc"));
        deliverQueued();
        QCOMPARE(texts(updated), QStringList {QStringLiteral("abc")});
        // The changed text of the line edit reports once more after a pause.
        QTRY_COMPARE(updated.count(), 2);

        w.field->setText(QStringLiteral("abc"));
        deliverQueued();
        QCOMPARE(updated.count(), 3);
        QCOMPARE(updated.last().first().toString(), QStringLiteral("abc"));
        QTest::qWait(300);
        QCOMPARE(updated.count(), 3);
        QCOMPARE(w.field->text(), QStringLiteral("abc"));
        QCOMPARE(w.edit->text(), QStringLiteral("abc"));
    }

    void typingReportsAfterAPauseUnlessSwitchedOff_data() { addKinds(); }

    void typingReportsAfterAPauseUnlessSwitchedOff()
    {
        QFETCH(QString, kind);
        Window w(kind);
        QVERIFY(w.show());
        w.field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.edit->hasFocus());
        QSignalSpy updated(w.field, &SearchField::searchUpdated);
        QSignalSpy returnPressed(w.field, &SearchField::returnPressed);

        QTest::keyClicks(w.edit, QStringLiteral("ab"));
        QTRY_COMPARE(texts(updated), QStringList {QStringLiteral("ab")});

        w.field->setUpdateOnTextChange(false);
        QTest::keyClicks(w.edit, QStringLiteral("c"));
        QTest::qWait(400);
        QCOMPARE(updated.count(), 1);
        QTest::keyClick(w.edit, Qt::Key_Return);
        deliverQueued();
        QCOMPARE(texts(updated), (QStringList {QStringLiteral("ab"), QStringLiteral("abc")}));
        QCOMPARE(returnPressed.count(), 1);
    }

    void prefixesFromTheMenu_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cursorAtStart");
        // Each step chooses a menu entry ("Author:", "Title:") or, after a
        // "+", types its text.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        for (const QString &kind : {QStringLiteral("qt"), QStringLiteral("mac")}) {
            const auto row = [&kind](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", qPrintable(kind), name) << kind;
            };
            row("second choice replaces the first")
                    << QString() << false
                    << QStringList {QStringLiteral("Author:"), QStringLiteral("Title:")}
                    << QStringLiteral("Title:");
            row("typing in between keeps both")
                    << QString() << false
                    << QStringList {QStringLiteral("Author:"), QStringLiteral("+smith"),
                                    QStringLiteral("Title:")}
                    << QStringLiteral("Author:smith Title:");
            row("cursor at the start: no space")
                    << QStringLiteral("abc") << true << QStringList {QStringLiteral("Title:")}
                    << QStringLiteral("Title:abc");
            row("after abc: one space")
                    << QStringLiteral("abc") << false << QStringList {QStringLiteral("Title:")}
                    << QStringLiteral("abc Title:");
            row("after a space: none added")
                    << QStringLiteral("abc ") << false << QStringList {QStringLiteral("Title:")}
                    << QStringLiteral("abc Title:");
            row("typed text stays before the replaced prefix")
                    << QStringLiteral("abc") << false
                    << QStringList {QStringLiteral("Author:"), QStringLiteral("Title:")}
                    << QStringLiteral("abc Title:");
        }
    }

    void prefixesFromTheMenu()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(bool, cursorAtStart);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        Window w(kind);
        QMenu menu;
        for (const QString &prefix : {QStringLiteral("Author:"), QStringLiteral("Title:")}) {
            SearchField *field = w.field;
            connect(menu.addAction(prefix), &QAction::triggered, field,
                    [field, prefix] { field->addSearchField(prefix); });
        }
        w.field->setDropDownMenu(&menu);
        w.field->setDropDownEnabled(true);
        QCOMPARE(w.field->dropDownMenu(), &menu);
        QVERIFY(w.field->isDropDownEnabled());
        QVERIFY(w.show());
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() / 2, 5));
        QTRY_VERIFY(w.edit->hasFocus());
        QTest::keyClicks(w.edit, typed);
        if (cursorAtStart)
            QTest::keyClick(w.edit, Qt::Key_Home);

        for (const QString &step : steps) {
            if (step.startsWith(QLatin1Char('+'))) {
                QTest::keyClicks(w.edit, step.mid(1));
                continue;
            }
            QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(8, w.edit->height() / 2));
            QTRY_VERIFY(menu.isVisible());
            // Right under the line edit, at the left edge of the field that
            // holds it (the mac field's inner one).
            QWidget *holder = w.edit->parentWidget();
            QCOMPARE(menu.pos(), holder->mapToGlobal(QPoint(0, w.edit->y() + w.edit->height())));
            QCOMPARE(menu.pos().x(), w.field->mapToGlobal(QPoint()).x());
            QAction *action = nullptr;
            for (QAction *candidate : menu.actions()) {
                if (candidate->text() == step)
                    action = candidate;
            }
            QVERIFY(action);
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
            QTRY_VERIFY(!menu.isVisible());
        }
        QCOMPARE(w.edit->text(), expected);
        QCOMPARE(w.field->text(), expected);
    }

    void changesCountFromTheLastPrefixOrSave_data() { addKinds(); }

    void changesCountFromTheLastPrefixOrSave()
    {
        QFETCH(QString, kind);
        Window w(kind);
        w.field->addSearchField(QStringLiteral("Year:"));
        QCOMPARE(w.field->text(), QStringLiteral("Year:"));
        QVERIFY(!w.field->hasChanged());
        QCOMPARE(w.field->previousChanges(), QStringLiteral("Year:"));
        QTest::keyClicks(w.edit, QStringLiteral("2020"));
        QVERIFY(w.field->hasChanged());
        w.field->saveChanges();
        QVERIFY(!w.field->hasChanged());
        QCOMPARE(w.field->previousChanges(), QStringLiteral("Year:2020"));
    }

    void iconWithoutAMenuDoesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("menuDeleted");
        for (const QString &kind : {QStringLiteral("qt"), QStringLiteral("mac")}) {
            QTest::addRow("%s, never given", qPrintable(kind)) << kind << false;
            QTest::addRow("%s, deleted", qPrintable(kind)) << kind << true;
        }
    }

    // The icon turns into a trigger before the field has a menu, and the
    // field does not own its menu.
    void iconWithoutAMenuDoesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, menuDeleted);
        Window w(kind);
        if (menuDeleted) {
            auto *menu = new QMenu;
            menu->addAction(QStringLiteral("Author:"));
            w.field->setDropDownMenu(menu);
            delete menu;
            QCOMPARE(w.field->dropDownMenu(), nullptr);
        }
        w.field->setDropDownEnabled(true);
        QVERIFY(w.show());
        w.field->setText(QStringLiteral("abc"));
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(8, w.edit->height() / 2));
        QCOMPARE(w.field->text(), QStringLiteral("abc"));
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    void macFieldWrapsOneQtField()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *mac = new SearchField_mac;
        layout->addWidget(mac);
        const QList<SearchField_qt *> inner = mac->findChildren<SearchField_qt *>();
        QCOMPARE(inner.size(), 1);
        QCOMPARE(mac->findChildren<SearchLineEdit *>().size(), 1);
        SearchField_qt *qt = inner.first();
        QCOMPARE(qt->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(qt->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(mac->sizeHint(), qt->sizeHint() + QSize(6, 2));
        SearchField_qt plain;
        QCOMPARE(plain.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(plain.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

        mac->setHint(QStringLiteral("Find"));
        QCOMPARE(mac->findChild<SearchLineEdit *>()->hint(), QStringLiteral("Find"));
        mac->setDropDownEnabled(true);
        QVERIFY(qt->isDropDownEnabled());
        QMenu menu;
        mac->setDropDownMenu(&menu);
        QCOMPARE(qt->dropDownMenu(), &menu);

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        mac->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(mac->findChild<SearchLineEdit *>()->hasFocus());

        // The inner field's signals reach the wrapper's listeners afterwards.
        QSignalSpy updated(mac, &SearchField::searchUpdated);
        QSignalSpy returnPressed(mac, &SearchField::returnPressed);
        mac->setText(QStringLiteral("abc"));
        QCOMPARE(updated.count(), 0);
        QTest::keyClick(mac->findChild<SearchLineEdit *>(), Qt::Key_Return);
        QCOMPARE(returnPressed.count(), 0);
        deliverQueued();
        QCOMPARE(texts(updated), (QStringList {QStringLiteral("abc"), QStringLiteral("abc")}));
        QCOMPARE(returnPressed.count(), 1);

        // addSearchText goes through the inner field's prefix rule.
        mac->setText(QString());
        mac->addSearchText(QStringLiteral("Author:"));
        mac->addSearchText(QStringLiteral("Title:"));
        QCOMPARE(mac->text(), QStringLiteral("Title:"));
    }
};

CORVANTA_TEST_CLASS(SearchFieldTest)
#include "tst_SearchField.moc"
