#include "OnBoardingStep.h"

#include "localData/EventLog.h"
#include "ui/onboarding/OnBoardingEventUtils.h"

OnBoardingStep::OnBoardingStep(const QString &title, QWidget *widget, bool canSkip, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_widget(widget)
    , m_canSkip(canSkip)
{ }

void OnBoardingStep::getNextButtonLabel(QString &label) const
{
    label = QString();
}

bool OnBoardingStep::usesExtraButton() const
{
    return false;
}

void OnBoardingStep::getExtraButtonLabel(QString &label) const
{
    label = QString();
}

bool OnBoardingStep::skipButtonClicked()
{
    return true;
}

bool OnBoardingStep::nextButtonClicked()
{
    return true;
}

bool OnBoardingStep::backButtonClicked()
{
    return true;
}

void OnBoardingStep::extraButtonClicked() { }

void OnBoardingStep::activated() { }

void OnBoardingStep::deactivated() { }

void OnBoardingStep::recordError(const QString &errorType, const QString &errorMessage)
{
    if (!m_eventLog)
        return;
    OnBoardingEventUtils::recordError(m_eventLog, QString::fromLatin1(metaObject()->className()),
                                      errorType, errorMessage);
}

#include "moc_OnBoardingStep.cpp"
