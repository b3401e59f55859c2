#pragma once

#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QPair>

class OnBoardingStep;

namespace Ui {
class OnBoardingDialog;
}

// The first-run wizard: a fixed-size window that shows its steps one at a
// time and lets each step decide whether the user may move on. Moving past
// the last step accepts the dialog. The dialog owns its steps.
class OnBoardingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OnBoardingDialog(const QList<OnBoardingStep *> &steps, QWidget *parent = nullptr);
    ~OnBoardingDialog() override;

    void appendSteps(const QList<OnBoardingStep *> &steps);
    // False for an index below 0 or above the number of steps; the number of
    // steps itself accepts the dialog.
    bool setCurrentStepIndex(int index);
    int stepsCount() const { return m_steps.size(); }
    int currentStepIndex() const { return m_currentStepIndex; }
    OnBoardingStep *currentStep() const;
    bool isLastStep() const { return m_currentStepIndex + 1 == m_steps.size(); }
    // Counted steps up to and including the current one, counted steps in all.
    QPair<int, int> progressToDisplay() const;
    void updateProgressLabel();
    Ui::OnBoardingDialog *ui() const { return m_ui; }

signals:
    void aboutToShowStep(const QString &stepName);

public slots:
    void stepUpdated();
    void nextButtonClicked();
    void backButtonClicked();
    void skipButtonClicked();
    void setThrobberVisible(bool visible);

private:
    Ui::OnBoardingDialog *m_ui;
    QList<OnBoardingStep *> m_steps;
    int m_currentStepIndex = -1;
    QMetaObject::Connection m_extraButtonConnection;
};
