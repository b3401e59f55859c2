#pragma once

#include <QObject>

class QWidget;

// One page of an OnBoardingComplexStep; it names the sub-step that follows
// it, -1 when the complex step is finished after it.
class OnBoardingSubStep : public QObject
{
    Q_OBJECT

public:
    using SubStepId = int;

    explicit OnBoardingSubStep(QObject *parent = nullptr);

    QWidget *widget() const { return m_widget; }
    SubStepId nextSubStep() const { return m_nextSubStep; }
    void setNextSubStep(SubStepId id) { m_nextSubStep = id; }

public slots:
    virtual void activated();
    virtual bool canContinue() const;
    virtual bool canGoBack() const;

signals:
    void switchToSubStep(OnBoardingSubStep::SubStepId id);
    void updated();

protected slots:
    void switchToNextSubstep();

protected:
    void setWidget(QWidget *widget) { m_widget = widget; }

private:
    QWidget *m_widget = nullptr;
    SubStepId m_nextSubStep = -1;
};
