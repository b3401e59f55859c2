/*
 * Overrides the step's hooks with counters keyed by the hook's name, so a test can check what the
 * wizard called. Names are plain strings: a misspelt one reads as 0 from count().
 */
#include "MockOnBoardingStep.h"

MockOnBoardingStep::MockOnBoardingStep(const QString &title, QWidget *widget, bool canSkip,
                                       QObject *parent)
    : OnBoardingStep(title, widget, canSkip, parent)
{ }

// The base class is not called; true lets the dialog move on.
bool MockOnBoardingStep::skipButtonClicked()
{
    incrementCount(QStringLiteral("skipButtonClicked"));
    return true;
}

bool MockOnBoardingStep::nextButtonClicked()
{
    incrementCount(QStringLiteral("nextButtonClicked"));
    return true;
}

bool MockOnBoardingStep::backButtonClicked()
{
    incrementCount(QStringLiteral("backButtonClicked"));
    return true;
}

void MockOnBoardingStep::extraButtonClicked()
{
    incrementCount(QStringLiteral("extraButtonClicked"));
}

void MockOnBoardingStep::activated()
{
    incrementCount(QStringLiteral("activated"));
}

void MockOnBoardingStep::deactivated()
{
    incrementCount(QStringLiteral("deactivated"));
}

#include "moc_MockOnBoardingStep.cpp"
