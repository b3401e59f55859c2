/*
 * Checks a URL entry field with a busy spinner, a result icon and a download button, by setting
 * its state or typing into it. The form finds the inner widgets by object name, and signal spies
 * record the URLs that the field reports. Typing reports a change for each key, while Return and
 * the button confirm the text.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/UrlInputField.h"
#include "ui/widgets/LineEditWithHint.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct UrlInputFieldForm
{
    UrlInputFieldForm()
    {
        // Narrower than the form is drawn for, as in a small dialog.
        field.resize(300, 25);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field, TestTime::scaled(5000)));
        // These names must match the object names set inside the field; a renamed child is not
        // found and fails the check below.
        line = field.findChild<LineEditWithHint *>(QStringLiteral("styleUrl"));
        throbber = field.findChild<ThrobberWidget *>(QStringLiteral("throbber"));
        result = field.findChild<QLabel *>(QStringLiteral("result"));
        download = field.findChild<QPushButton *>(QStringLiteral("download"));
        QVERIFY(line && throbber && result && download);
    }

    // Being visible and active is not enough: in a form this narrow the layout could squeeze the
    // spinner to nothing, so it must also measure at least 16 by 16.
    bool spinnerShown() const
    {
        return throbber->isVisible() && throbber->throbber()->isActive() && throbber->width() >= 16
                && throbber->height() >= 16;
    }
    QImage resultIcon() const { return result->pixmap(Qt::ReturnByValue).toImage(); }

    UrlInputField field;
    LineEditWithHint *line = nullptr;
    ThrobberWidget *throbber = nullptr;
    QLabel *result = nullptr;
    QPushButton *download = nullptr;
};

// Both signals carry the URL as their first argument. The index counts emissions from 0.
QString sourceOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).first().value<CorvantaUrl>().sourceString();
}

} // namespace

class UrlInputFieldTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty icon path stands for a state in which the result label is hidden.
    void statesShowTheirIndicator_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("icon");
        QTest::newRow("idle") << int(UrlInputField::Idle) << false << QString();
        QTest::newRow("busy") << int(UrlInputField::Busy) << true << QString();
        QTest::newRow("failed") << int(UrlInputField::Failed) << false
                                << ":/icons/16x16/actions/warning-triangle.png";
        QTest::newRow("succeeded")
                << int(UrlInputField::Succeeded) << false << ":/icons/16x16/actions/tick.png";
    }

    void statesShowTheirIndicator()
    {
        QFETCH(int, state);
        QFETCH(bool, spinner);
        QFETCH(QString, icon);
        UrlInputFieldForm form;
        // From a state that shows an icon, so the new state must hide it.
        form.field.setState(UrlInputField::Failed);
        // The table holds the state as an int, so it is cast back here.
        form.field.setState(UrlInputField::State(state));
        QCOMPARE(form.spinnerShown(), spinner);
        QCOMPARE(form.result->isVisible(), !icon.isEmpty());
        // Images in different pixel formats may compare as unequal even when they look the same,
        // so the file is converted to the format of the shown icon first.
        if (!icon.isEmpty())
            QCOMPARE(form.resultIcon(), QImage(icon).convertToFormat(form.resultIcon().format()));
    }

    void typingAfterAFailureHidesTheWarning()
    {
        UrlInputFieldForm form;
        QCOMPARE(form.line->hint(), QStringLiteral("Enter URL"));
        form.field.setState(UrlInputField::Failed);
        QVERIFY(form.result->isVisible());
        // Created after the state was set, so it counts only what typing causes.
        QSignalSpy changed(&form.field, &UrlInputField::urlChanged);
        form.line->setFocus();
        QTest::keyClicks(form.line, QStringLiteral("https://x"));
        QVERIFY(!form.result->isVisible());
        QVERIFY(!form.spinnerShown());
        QCOMPARE(changed.count(), 9);
        QCOMPARE(sourceOf(changed, 8), QStringLiteral("https://x"));
    }

    void returnAndTheButtonConfirmTheText()
    {
        UrlInputFieldForm form;
        QSignalSpy confirmed(&form.field, &UrlInputField::urlConfirmed);
        form.line->setFocus();
        QTest::keyClicks(form.line, QStringLiteral("https://styles.example/apa.csl"));
        QTest::keyClick(form.line, Qt::Key_Return);
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(sourceOf(confirmed, 0), QStringLiteral("https://styles.example/apa.csl"));
        QCOMPARE(form.field.corvantaUrl().sourceString(),
                 QStringLiteral("https://styles.example/apa.csl"));
        // The text is unchanged since Return, yet the button confirms it again: a repeated
        // confirmation is not swallowed.
        QTest::mouseClick(form.download, Qt::LeftButton);
        QCOMPARE(confirmed.count(), 2);
    }
};

CORVANTA_TEST_CLASS(UrlInputFieldTest)
#include "tst_UrlInputField.moc"
