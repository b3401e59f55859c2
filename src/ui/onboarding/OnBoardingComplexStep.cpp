/*
 * Keeps the sub-pages in a stacked widget and passes the current one's state up to the step, from
 * where updated() makes the dialog refresh its buttons. Sub-steps steer by emitting
 * switchToSubStep with the id of the next page, or -1 to finish.
 */
#include "OnBoardingComplexStep.h"

#include <QStackedWidget>

OnBoardingComplexStep::OnBoardingComplexStep(const QString &title)
    : OnBoardingStep(title, nullptr, true, nullptr)
    , m_stack(new QStackedWidget)
{
    // The stack is created after the base class, so it is handed over here.
    setWidget(m_stack);
    setCanContinue(false);
}

void OnBoardingComplexStep::addSubStep(SubStepId id, OnBoardingSubStep *subStep)
{
    if (!subStep || m_subSteps.contains(id))
        return;
    m_stack->addWidget(subStep->widget());
    m_stack->setCurrentWidget(subStep->widget());
    subStep->activated();
    m_subSteps.insert(id, subStep);
    if (m_firstId == -1) {
        m_firstId = id;
        m_currentId = id;
    }
    connect(subStep, &OnBoardingSubStep::switchToSubStep, this,
            &OnBoardingComplexStep::switchToSubStep);
    connect(subStep, &OnBoardingSubStep::updated, this, &OnBoardingComplexStep::subStepUpdated);
    subStep->setParent(this);
}

void OnBoardingComplexStep::switchToSubStep(const OnBoardingSubStep::SubStepId &id)
{
    if (id == -1) {
        setCanContinue(true);
        emit clickNext();
        return;
    }
    // value() gives null for an unknown id, and the page then stays.
    OnBoardingSubStep *next = m_subSteps.value(id);
    if (!next)
        return;
    m_currentId = id;
    m_stack->setCurrentWidget(next->widget());
    next->activated();
    // Read after activated(), which may change the answers.
    setCanContinue(next->canContinue());
    setCanGoBack(next->canGoBack());
    emit updated();
}

void OnBoardingComplexStep::subStepUpdated()
{
    // Asks the current page, whichever sub-step sent the signal.
    if (OnBoardingSubStep *current = m_subSteps.value(m_currentId))
        setCanContinue(current->canContinue());
    emit updated();
}

bool OnBoardingComplexStep::backButtonClicked()
{
    if (m_currentId == m_firstId)
        return OnBoardingStep::backButtonClicked();
    // Back from any later sub-page starts the step over.
    switchToSubStep(m_firstId);
    // False keeps the dialog on this step.
    return false;
}

#include "moc_OnBoardingComplexStep.cpp"
