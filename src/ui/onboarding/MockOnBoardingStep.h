#pragma once

#include "ui/onboarding/OnBoardingStep.h"

#include <QHash>

// A step that counts the calls of its hooks by hook name; the three button
// hooks answer true. For tests of the wizard.
class MockOnBoardingStep : public OnBoardingStep
{
    Q_OBJECT

public:
    MockOnBoardingStep(const QString &title, QWidget *widget, bool canSkip,
                       QObject *parent = nullptr);

    int count(const QString &name) const { return m_counts.value(name); }
    void incrementCount(const QString &name) { ++m_counts[name]; }

public slots:
    bool skipButtonClicked() override;
    bool nextButtonClicked() override;
    bool backButtonClicked() override;
    void extraButtonClicked() override;
    void activated() override;
    void deactivated() override;

private:
    QHash<QString, int> m_counts;
};
