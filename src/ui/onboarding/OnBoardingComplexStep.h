#pragma once

#include "ui/onboarding/OnBoardingStep.h"
#include "ui/onboarding/OnBoardingSubStep.h"

#include <QHash>

class QStackedWidget;

// A wizard step made of several sub-pages; it finishes (and asks the dialog
// to move on) when a sub-step switches to id -1.
class OnBoardingComplexStep : public OnBoardingStep
{
    Q_OBJECT

public:
    using SubStepId = OnBoardingSubStep::SubStepId;

    explicit OnBoardingComplexStep(const QString &title);

    // An id that is already present is ignored; the step takes the sub-step.
    void addSubStep(SubStepId id, OnBoardingSubStep *subStep);
    OnBoardingSubStep *subStep(SubStepId id) const { return m_subSteps.value(id); }
    SubStepId currentSubStepId() const { return m_currentId; }

public slots:
    void switchToSubStep(const OnBoardingSubStep::SubStepId &id);
    void subStepUpdated();
    bool backButtonClicked() override;

private:
    QStackedWidget *m_stack;
    QHash<SubStepId, OnBoardingSubStep *> m_subSteps;
    SubStepId m_firstId = -1;
    SubStepId m_currentId = -1;
};
