/*
 * Checks the wizard dialog that leads through a list of steps and fits its title, progress text
 * and buttons to the current one. Plain steps are played by a scripted step that counts the calls
 * of its hooks, so a test clicks a button and then compares the index, the shown page and the
 * counts. A complex step holds pages of its own and moves between them before the dialog goes on
 * to another step. Where the real sign-in step is needed, the factory builds the wizard around an
 * in-memory event log, which the test reads back.
 */
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/OnBoardingParts.h"

#include "localData/Event.h"
#include "localData/InMemoryEventLog.h"
#include "network/ConnectionTester.h"
#include "ui/onboarding/MockOnBoardingStep.h"
#include "ui/onboarding/OnBoardingComplexStep.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/onboarding/OnBoardingDialogFactory.h"
#include "ui/onboarding/OnBoardingEventUtils.h"
#include "ui/onboarding/OnBoardingState.h"
#include "ui/onboarding/OnBoardingSubStep.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// A step whose hooks can be told to refuse, and that may offer the extra
// button.
class ScriptedOnBoardingStep : public MockOnBoardingStep
{
public:
    // The title also becomes the object name of the step and of its page, which is how
    // shownPageName() can tell the pages apart. The extra button can be pressed just when the step
    // uses it.
    ScriptedOnBoardingStep(const QString &title, bool counted, bool usesExtra = false)
        : MockOnBoardingStep(title, new QLabel(title), false)
        , m_usesExtra(usesExtra)
    {
        setObjectName(title);
        widget()->setObjectName(title);
        setIncludeInStepCount(counted);
        setCanPressExtraButton(usesExtra);
    }

    bool usesExtraButton() const override { return m_usesExtra; }
    void getExtraButtonLabel(QString &label) const override { label = title() + " extra"; }
    // The base hook runs first so that a refused click is counted too. Returning false keeps the
    // dialog on this step.
    bool nextButtonClicked() override
    {
        MockOnBoardingStep::nextButtonClicked();
        return !refuseNext;
    }

    bool refuseNext = false;

private:
    bool m_usesExtra;
};

// A page that can be left at once. goToNext() lets a test start the switch to the id given to
// setNextSubStep(); with no id set, the switch ends the complex step.
class PageSubStep : public OnBoardingSubStep
{
public:
    explicit PageSubStep(const QString &name)
    {
        setWidget(new QLabel(name));
        widget()->setObjectName(name);
    }
    bool canContinue() const override { return true; }
    void goToNext() { switchToNextSubstep(); }
};

// The page of a complex step is a stacked widget itself, so the name is taken one level deeper
// there. With sub-step "two" open, the outer stack holds the inner stack and the result is "two";
// for a plain step "A" it is "A" directly.
QString shownPageName(OnBoardingDialog &dialog)
{
    QStackedWidget *stack = onBoardingPart<QStackedWidget>(&dialog, "mainStackedWidget");
    if (auto *complex = qobject_cast<QStackedWidget *>(stack->currentWidget()))
        return complex->currentWidget()->objectName();
    return stack->currentWidget()->objectName();
}

} // namespace

class OnBoardingDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The sign-in step's background connection test stays on this machine.
        ConnectionTester::setTestUrls(
                {QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort()))});
    }

    // The test URLs are static state and would outlast this class if they were not put back.
    void cleanupTestCase() { ConnectionTester::setTestUrls(ConnectionTester::defaultTestUrls()); }

    void factoryBuildsTheSignInWizard_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QStringList>("recordedNames");
        QTest::newRow("no message") << int(OnBoardingMessage::NoMessage) << QStringList();
        QTest::newRow("database locked")
                << int(OnBoardingMessage::DatabaseLocked) << QStringList {"DatabaseLocked"};
    }

    void factoryBuildsTheSignInWizard()
    {
        QFETCH(int, message);
        QFETCH(QStringList, recordedNames);
        auto log = QSharedPointer<InMemoryEventLog>::create();
        // The pair holds raw pointers that the caller has to delete, hence the two scoped
        // pointers.
        const auto built = OnBoardingDialogFactory::build(OnBoardingMessage::Message(message), log);
        QScopedPointer<OnBoardingDialog> dialog(built.first);
        QScopedPointer<OnBoardingState> state(built.second);

        QVERIFY(!dialog->parent());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(state->dialog(), dialog.data());
        dialog->show();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Welcome to Corvanta Dorazer"));
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        QCOMPARE(dialog->minimumSize(), QSize(600, 502));
        QCOMPARE(dialog->maximumSize(), QSize(600, 502));
        QCOMPARE(dialog->size(), QSize(600, 502));
        QCOMPARE(onBoardingPart<PaddedLabel>(dialog.data(), "titleLabel")->text(),
                 QStringLiteral("Welcome to Corvanta"));
        // A single counted step would read "Step 1 of 1", as the progress test below shows, so the
        // empty text means that signing in is not counted.
        QCOMPARE(onBoardingPart<PaddedLabel>(dialog.data(), "progressLabel")->text(), QString());
        QVERIFY(onBoardingPart<QPushButton>(dialog.data(), "backButton")->isHidden());
        QVERIFY(onBoardingPart<QPushButton>(dialog.data(), "skipButton")->isHidden());
        QVERIFY(!onBoardingPart<QPushButton>(dialog.data(), "extraButton")->isHidden());
        QCOMPARE(onBoardingPart<QPushButton>(dialog.data(), "extraButton")->text(),
                 QStringLiteral("Register"));
        QCOMPARE(onBoardingPart<QPushButton>(dialog.data(), "nextButton")->text(),
                 QStringLiteral("Sign In"));
        QCOMPARE(dialog->stepsCount(), 1);
        QCOMPARE(dialog->currentStep()->objectName(), QStringLiteral("Login"));
        // The step must hold the very log given to build(), or its later events would be missing
        // from it.
        QCOMPARE(dialog->currentStep()->eventLog(), log.staticCast<EventLog>());

        // A start-up message is recorded while the wizard is built, once and by its name; without
        // a message the log stays empty.
        QCOMPARE(log->count(), recordedNames.size());
        for (int i = 0; i < recordedNames.size(); ++i) {
            const Event event = log->fetchEvent(i);
            QCOMPARE(event.type(), Event::OnBoardingMessage);
            QCOMPARE(event.get(Event::ErrorMessage).toString(), recordedNames.at(i));
        }
        // Deletes the dialog while the state still exists. Left to the end of the scope, the state
        // would go first, as locals are destroyed in reverse order.
        dialog.reset();
    }

    void progressCountsOnlyCountedSteps_data()
    {
        // A step that is not counted repeats the number of the last counted one before it, or
        // shows nothing if there is none. So true, false, true gives 1 of 2, 1 of 2 and 2 of 2,
        // while false, false, true gives two empty texts and then 1 of 1.
        QTest::addColumn<QList<bool>>("counted");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("A and C counted, B not")
                << QList<bool> {true, false, true}
                << QStringList {"Step 1 of 2", "Step 1 of 2", "Step 2 of 2"};
        QTest::newRow("none counted") << QList<bool> {false, false, false}
                                      << QStringList {QString(), QString(), QString()};
        QTest::newRow("only the last counted") << QList<bool> {false, false, true}
                                               << QStringList {QString(), QString(), "Step 1 of 1"};
    }

    void progressCountsOnlyCountedSteps()
    {
        QFETCH(QList<bool>, counted);
        QFETCH(QStringList, labels);
        QList<OnBoardingStep *> steps;
        const QStringList names {"A", "B", "C"};
        for (int i = 0; i < names.size(); ++i)
            steps << new ScriptedOnBoardingStep(names.at(i), counted.at(i));
        OnBoardingDialog dialog(steps);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        // Each round checks the step on show and then clicks the next button. The click that
        // finishes the wizard is the last statement of the last round, so nothing may be accepted
        // before it.
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(dialog.currentStepIndex(), i);
            QCOMPARE(onBoardingPart<PaddedLabel>(&dialog, "titleLabel")->text(), names.at(i));
            QCOMPARE(shownPageName(dialog), names.at(i));
            QCOMPARE(onBoardingPart<PaddedLabel>(&dialog, "progressLabel")->text(), labels.at(i));
            QCOMPARE(onBoardingPart<QPushButton>(&dialog, "backButton")->isHidden(), i == 0);
            QCOMPARE(onBoardingPart<QPushButton>(&dialog, "nextButton")->text(),
                     i == names.size() - 1 ? QStringLiteral("Finish") : QStringLiteral("Next"));
            QCOMPARE(accepted.count(), 0);
            QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "nextButton"), Qt::LeftButton);
        }
        // Finish on the last step accepts; the index stays on that step.
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.currentStepIndex(), 2);
        // Finishing goes through the same hooks as moving on: the last step is asked once and then
        // deactivated, although the index still points to it.
        auto *last = static_cast<ScriptedOnBoardingStep *>(steps.last());
        QCOMPARE(last->count("nextButtonClicked"), 1);
        QCOMPARE(last->count("deactivated"), 1);
    }

    void refusingHookKeepsTheStep()
    {
        auto *first = new ScriptedOnBoardingStep("A", true);
        auto *second = new ScriptedOnBoardingStep("B", true);
        first->refuseNext = true;
        OnBoardingDialog dialog({first, second});
        // The spy is attached after construction, so the step that the dialog starts with is not
        // in its count.
        QSignalSpy aboutToShow(&dialog, &OnBoardingDialog::aboutToShowStep);
        dialog.show();
        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "nextButton"), Qt::LeftButton);
        // The hook was asked and refused, so nothing that follows a step change may have happened:
        // no deactivation, no activation and no signal.
        QCOMPARE(first->count("nextButtonClicked"), 1);
        QCOMPARE(dialog.currentStepIndex(), 0);
        QCOMPARE(first->count("deactivated"), 0);
        QCOMPARE(second->count("activated"), 0);
        QCOMPARE(aboutToShow.count(), 0);

        first->refuseNext = false;
        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "nextButton"), Qt::LeftButton);
        QCOMPARE(dialog.currentStepIndex(), 1);
        QCOMPARE(aboutToShow.count(), 1);
        // The signal names the step being entered, not the one being left.
        QCOMPARE(aboutToShow.first().at(0).toString(), QStringLiteral("B"));
    }

    void stepIndexBounds_data()
    {
        // With two steps the valid indices are 0 and 1. The first step is activated during
        // construction, so its count is 1 in each row; choosing the current step again succeeds
        // without activating it a second time.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("indexAfter");
        QTest::addColumn<int>("activationsOfFirst");
        QTest::newRow("-1") << -1 << false << 0 << 1;
        QTest::newRow("past the end") << 3 << false << 0 << 1;
        QTest::newRow("the current one") << 0 << true << 0 << 1;
        QTest::newRow("the next one") << 1 << true << 1 << 1;
    }

    void stepIndexBounds()
    {
        QFETCH(int, index);
        QFETCH(bool, result);
        QFETCH(int, indexAfter);
        QFETCH(int, activationsOfFirst);
        auto *first = new ScriptedOnBoardingStep("A", true);
        OnBoardingDialog dialog({first, new ScriptedOnBoardingStep("B", true)});
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QCOMPARE(dialog.setCurrentStepIndex(index), result);
        QCOMPARE(dialog.currentStepIndex(), indexAfter);
        QCOMPARE(first->count("activated"), activationsOfFirst);
        // The first step is deactivated just in the row that really leaves it, the one for index
        // 1.
        QCOMPARE(first->count("deactivated"), indexAfter == 0 ? 0 : 1);
        // An index past the end is refused and must not be taken for finishing the wizard.
        QCOMPARE(accepted.count(), 0);
    }

    void extraButtonReachesOnlyTheCurrentStepOnce()
    {
        auto *withExtra = new ScriptedOnBoardingStep("A", true, true);
        auto *without = new ScriptedOnBoardingStep("B", true);
        OnBoardingDialog dialog({withExtra, without});
        dialog.show();
        // The same button serves both steps, so the pointer stays good for the whole test while
        // the receiver of its clicks has to change with the step.
        QPushButton *extra = onBoardingPart<QPushButton>(&dialog, "extraButton");
        QVERIFY(!extra->isHidden());
        QVERIFY(extra->isEnabled());
        QCOMPARE(extra->text(), QStringLiteral("A extra"));
        QTest::mouseClick(extra, Qt::LeftButton);
        QCOMPARE(withExtra->count("extraButtonClicked"), 1);

        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "nextButton"), Qt::LeftButton);
        QVERIFY(extra->isHidden());
        // click() has an effect on a hidden button as long as it is enabled, so hiding alone would
        // not keep the click from the first step.
        extra->click(); // hidden, but its click must not reach A any more
        QCOMPARE(withExtra->count("extraButtonClicked"), 1);

        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "backButton"), Qt::LeftButton);
        QCOMPARE(dialog.currentStepIndex(), 0);
        QCOMPARE(without->count("backButtonClicked"), 1);
        QTest::mouseClick(extra, Qt::LeftButton);
        // The count goes from 1 to 2. A connection left over from the first visit would deliver
        // this click twice and make it 3.
        QCOMPARE(withExtra->count("extraButtonClicked"), 2);
        QCOMPARE(without->count("extraButtonClicked"), 0);
    }

    void complexStepGoesBackToItsFirstSubStep()
    {
        auto *before = new ScriptedOnBoardingStep("Before", true);
        auto *complex = new OnBoardingComplexStep(QStringLiteral("Complex"));
        auto *one = new PageSubStep("one");
        auto *two = new PageSubStep("two");
        auto *three = new PageSubStep("three");
        // The pages form the chain 1, 2, 3; the third gets no successor.
        one->setNextSubStep(2);
        two->setNextSubStep(3);
        complex->addSubStep(1, one);
        complex->addSubStep(2, two);
        complex->addSubStep(3, three);
        complex->addSubStep(2, new PageSubStep("ignored")); // the id is taken
        QCOMPARE(complex->subStep(2), two);
        QCOMPARE(complex->subStep(4), nullptr);
        // As the parent, the complex step deletes its pages along with itself.
        QCOMPARE(one->parent(), complex);

        OnBoardingDialog dialog({before, complex});
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "nextButton"), Qt::LeftButton);
        QCOMPARE(dialog.currentStepIndex(), 1);
        QVERIFY(!onBoardingPart<QPushButton>(&dialog, "nextButton")
                         ->isEnabled()); // a complex step starts closed
        QVERIFY(!onBoardingPart<QPushButton>(&dialog, "skipButton")->isHidden());

        // The first switch also opens the next button, which was closed until now although page
        // one already reports that it can continue.
        one->goToNext();
        QCOMPARE(shownPageName(dialog), QStringLiteral("two"));
        QVERIFY(onBoardingPart<QPushButton>(&dialog, "nextButton")->isEnabled());
        two->goToNext();
        QCOMPARE(shownPageName(dialog), QStringLiteral("three"));

        // Going back from the third page leads straight to the first and skips the second. Just
        // from the first page does the back button leave the complex step.
        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "backButton"), Qt::LeftButton);
        QCOMPARE(shownPageName(dialog), QStringLiteral("one"));
        QCOMPARE(dialog.currentStepIndex(), 1);

        QTest::mouseClick(onBoardingPart<QPushButton>(&dialog, "backButton"), Qt::LeftButton);
        QCOMPARE(dialog.currentStepIndex(), 0);
        // Once when the wizard was built and once on coming back.
        QCOMPARE(before->count("activated"), 2);
        QCOMPARE(accepted.count(), 0);
    }

    void lastSubStepFinishesTheComplexStep()
    {
        auto *complex = new OnBoardingComplexStep(QStringLiteral("Complex"));
        auto *only = new PageSubStep("only");
        // Ids need not start at 1; a lone page with id 7 is still the one shown first.
        complex->addSubStep(7, only);
        OnBoardingDialog dialog({complex});
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        // No page has the id -1, so the complex step ends, and as it is the last step of the
        // wizard the dialog accepts.
        only->goToNext(); // next id -1
        QCOMPARE(accepted.count(), 1);
    }

    void escapeOrCloseRejects_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("window close") << false;
    }

    void escapeOrCloseRejects()
    {
        QFETCH(bool, escape);
        auto log = QSharedPointer<InMemoryEventLog>::create();
        const auto built = OnBoardingDialogFactory::build(OnBoardingMessage::NoMessage, log);
        QScopedPointer<OnBoardingDialog> dialog(built.first);
        QScopedPointer<OnBoardingState> state(built.second);
        QSignalSpy rejected(dialog.data(), &QDialog::rejected);
        QSignalSpy accepted(dialog.data(), &QDialog::accepted);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data(), TestTime::scaled(5000)));
        // The key goes to the widget that has the focus, as real typing would, so the test also
        // shows that the field passes Escape on to the dialog. Without a focus widget the dialog
        // receives it itself.
        if (escape)
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.data(),
                            Qt::Key_Escape);
        else
            dialog->close();
        // Both ways out must report the rejection exactly once, or a receiver would act on it
        // twice.
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
    }

    void eventUtilsWriteTheirAttributes()
    {
        auto log = QSharedPointer<InMemoryEventLog>::create();
        OnBoardingEventUtils::recordSuggestedDocumentsStepProgress(log, 3, QStringLiteral("add"),
                                                                   {4, 0, 12}, QStringLiteral("q"));
        OnBoardingEventUtils::recordSetupsUsed(log.data(),
                                               {QStringLiteral("a"), QStringLiteral("b")});
        // Both helpers write one event per call, so the index in the log follows the order of the
        // calls.
        QCOMPARE(log->count(), 2);
        const Event progress = log->fetchEvent(0);
        QCOMPARE(progress.type(), Event::OnBoardingProgress);
        QCOMPARE(progress.get(Event::Page).toString(),
                 QStringLiteral("OnBoardingSuggestedDocumentsStep"));
        QCOMPARE(progress.get(Event::DocumentsAddedCount).toInt(), 3);
        // A comma follows each selection, including the last: 4, 0, 12 becomes "4,0,12,". The
        // setup names below are joined without a closing comma.
        QCOMPARE(progress.get(Event::ListSelectionsHistory).toString(), QStringLiteral("4,0,12,"));
        QCOMPARE(log->fetchEvent(1).get(Event::Name).toString(), QStringLiteral("a,b"));
    }
};

CORVANTA_TEST_CLASS(OnBoardingDialogTest)
#include "tst_OnBoardingDialog.moc"
