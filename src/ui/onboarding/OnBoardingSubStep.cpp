#include "OnBoardingSubStep.h"

OnBoardingSubStep::OnBoardingSubStep(QObject *parent)
    : QObject(parent)
{ }

void OnBoardingSubStep::activated() { }

bool OnBoardingSubStep::canContinue() const
{
    return false;
}

bool OnBoardingSubStep::canGoBack() const
{
    return true;
}

void OnBoardingSubStep::switchToNextSubstep()
{
    emit switchToSubStep(m_nextSubStep);
}

#include "moc_OnBoardingSubStep.cpp"
