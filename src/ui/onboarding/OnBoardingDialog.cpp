/*
 * Runs the wizard around setCurrentStepIndex(): it leaves the old step, enters the new one and
 * copies that step's title, labels and button states into the form. Clicks on Next, Back and Skip
 * go first to the current step, which may refuse by answering false, and only then change the
 * index. While a step is current, its signals refresh the buttons, press Next or switch the
 * spinner; they are disconnected when it is left.
 */
#include "OnBoardingDialog.h"

#include <QPushButton>
#include <QStackedWidget>

#include "ui/dialogs/DebugDialog.h"
#include "ui/onboarding/OnBoardingStep.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"
#include "ui_OnBoardingDialog.h"

namespace {

const char *const onBoardingStyleSheet
        = "QWidget#background { background-image: url(:/images/onboarding/background.png); }"
          "QStackedWidget#mainStackedWidget { background: transparent; }"
          "QLabel { font-family: \"Lucida Grande\", \"Arial\", \"Ubuntu\";"
          " background-color: white; }"
          "QLabel#titleLabel { font-size: 20px; color: black;"
          " padding-left: 10px; padding-right: 10px; }"
          "QLabel#progressLabel { font-size: 14px; color: grey;"
          " padding-left: 10px; padding-right: 10px; }";

} // namespace

OnBoardingDialog::OnBoardingDialog(const QList<OnBoardingStep *> &steps, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::OnBoardingDialog)
{
    // Q_INIT_RESOURCE may not stand inside a namespace.
    Q_INIT_RESOURCE(onBoardingImages);
    m_ui->setupUi(this);
    setStyleSheet(QString::fromLatin1(onBoardingStyleSheet));
    // The form keeps 2 pixels that the window does not need.
    setMinimumHeight(minimumHeight() - 2);
    setMaximumHeight(maximumHeight() - 2);

    appendSteps(steps);
    setWindowTitle(tr("Welcome to Corvanta Dorazer"));
    setCurrentStepIndex(0);

    connect(m_ui->nextButton, &QPushButton::clicked, this, &OnBoardingDialog::nextButtonClicked);
    connect(m_ui->backButton, &QPushButton::clicked, this, &OnBoardingDialog::backButtonClicked);
    connect(m_ui->skipButton, &QPushButton::clicked, this, &OnBoardingDialog::skipButtonClicked);
    DebugDialog::createShortcut(m_ui->background);
}

OnBoardingDialog::~OnBoardingDialog()
{
    // Deleting a step also takes it off the dialog's list of children, so QDialog does not delete
    // it again.
    qDeleteAll(m_steps);
    delete m_ui;
}

void OnBoardingDialog::appendSteps(const QList<OnBoardingStep *> &steps)
{
    for (OnBoardingStep *step : steps) {
        step->setParent(this);
        m_steps.append(step);
        // Before the empty page, which stays last.
        if (step->widget())
            m_ui->mainStackedWidget->insertWidget(m_steps.size() - 1, step->widget());
    }
    // The total has changed; before the first step is shown the label stays empty.
    updateProgressLabel();
}

bool OnBoardingDialog::setCurrentStepIndex(int index)
{
    if (index < 0 || index > m_steps.size())
        return false;
    // The current step is not activated a second time.
    if (index == m_currentStepIndex)
        return true;

    // A step left while waiting must not leave its spinner to the next one.
    setThrobberVisible(false);

    if (OnBoardingStep *previous = currentStep()) {
        // Disconnected before deactivated(), so that nothing the step emits there reaches the
        // dialog.
        disconnect(previous, nullptr, this, nullptr);
        // This link runs from the button to the step, so the call above does not cover it.
        disconnect(m_extraButtonConnection);
        previous->deactivated();
    }

    // With three steps, index 3 finishes the wizard; m_currentStepIndex stays at 2.
    if (index == m_steps.size()) {
        accept();
        return true;
    }

    // Set first, since updateProgressLabel() and isLastStep() below read it.
    m_currentStepIndex = index;
    OnBoardingStep *step = m_steps.at(index);
    emit aboutToShowStep(step->objectName());
    // Runs before the step is asked for its title, labels and button states, so it may still set
    // them.
    step->activated();
    updateProgressLabel();
    m_ui->titleLabel->setText(step->title());
    m_ui->backButton->setVisible(index != 0);
    if (step->widget()) {
        m_ui->mainStackedWidget->setCurrentWidget(step->widget());
        step->widget()->setFocus(Qt::OtherFocusReason);
    }
    m_ui->nextButton->setEnabled(step->canContinue());
    m_ui->backButton->setEnabled(step->canGoBack());
    m_ui->skipButton->setVisible(step->canSkip());

    if (step->usesExtraButton()) {
        QString label;
        step->getExtraButtonLabel(label);
        m_ui->extraButton->setText(label);
        m_ui->extraButton->setVisible(true);
        m_ui->extraButton->setEnabled(step->canPressExtraButton());
        m_extraButtonConnection = connect(m_ui->extraButton, &QPushButton::clicked, step,
                                          &OnBoardingStep::extraButtonClicked);
    } else {
        m_ui->extraButton->setVisible(false);
    }

    m_ui->nextButton->setText(isLastStep() ? tr("Finish") : tr("Next"));
    // A label left empty keeps the default set above.
    QString nextLabel;
    step->getNextButtonLabel(nextLabel);
    if (!nextLabel.isEmpty())
        m_ui->nextButton->setText(nextLabel);

    // Connected last: button states changed during activated() have been read already.
    connect(step, &OnBoardingStep::updated, this, &OnBoardingDialog::stepUpdated);
    connect(step, &OnBoardingStep::clickNext, this, &OnBoardingDialog::nextButtonClicked);
    connect(step, &OnBoardingStep::setWaiting, this, &OnBoardingDialog::setThrobberVisible);
    return true;
}

OnBoardingStep *OnBoardingDialog::currentStep() const
{
    // value() gives null for index -1, before the first step.
    return m_steps.value(m_currentStepIndex);
}

QPair<int, int> OnBoardingDialog::progressToDisplay() const
{
    int position = 0;
    int total = 0;
    // With steps counted, uncounted, counted and the second one current, the result is (1, 2);
    // with only uncounted steps so far, position is 0 and the label stays empty.
    for (int i = 0; i < m_steps.size(); ++i) {
        if (!m_steps.at(i)->includeInStepCount())
            continue;
        ++total;
        if (i <= m_currentStepIndex)
            ++position;
    }
    return qMakePair(position, total);
}

void OnBoardingDialog::updateProgressLabel()
{
    const QPair<int, int> progress = progressToDisplay();
    if (progress.first == 0)
        m_ui->progressLabel->setText(QString());
    else
        m_ui->progressLabel->setText(tr("Step %1 of %2").arg(progress.first).arg(progress.second));
}

void OnBoardingDialog::stepUpdated()
{
    OnBoardingStep *step = currentStep();
    if (!step)
        return;
    m_ui->skipButton->setVisible(step->canSkip());
    m_ui->nextButton->setEnabled(step->canContinue());
    m_ui->backButton->setEnabled(step->canGoBack());
    m_ui->extraButton->setEnabled(step->canPressExtraButton());
}

void OnBoardingDialog::nextButtonClicked()
{
    OnBoardingStep *step = currentStep();
    // On the last step the index becomes the step count, which accepts the dialog.
    if (step && step->nextButtonClicked())
        setCurrentStepIndex(m_currentStepIndex + 1);
}

void OnBoardingDialog::backButtonClicked()
{
    OnBoardingStep *step = currentStep();
    // From the first step this asks for -1, which setCurrentStepIndex() turns down.
    if (step && step->backButtonClicked())
        setCurrentStepIndex(m_currentStepIndex - 1);
}

void OnBoardingDialog::skipButtonClicked()
{
    OnBoardingStep *step = currentStep();
    if (step && step->skipButtonClicked())
        setCurrentStepIndex(m_currentStepIndex + 1);
}

void OnBoardingDialog::setThrobberVisible(bool visible)
{
    m_ui->buttonThrobber->setVisible(visible);
    m_ui->buttonThrobber->throbber()->setActive(visible);
}

#include "moc_OnBoardingDialog.cpp"
