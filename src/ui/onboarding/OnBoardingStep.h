#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

class EventLog;
class QWidget;

// One page of the onboarding wizard. The dialog reads the step's flags to
// set up its buttons and asks the step's hooks whether it may move on.
class OnBoardingStep : public QObject
{
    Q_OBJECT

public:
    OnBoardingStep(const QString &title, QWidget *widget, bool canSkip, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QWidget *widget() const { return m_widget; }
    bool canSkip() const { return m_canSkip; }
    bool canContinue() const { return m_canContinue; }
    bool canGoBack() const { return m_canGoBack; }
    bool canPressExtraButton() const { return m_canPressExtraButton; }
    bool includeInStepCount() const { return m_includeInStepCount; }
    QSharedPointer<EventLog> eventLog() const { return m_eventLog; }
    void setEventLog(const QSharedPointer<EventLog> &eventLog) { m_eventLog = eventLog; }

public slots:
    // An empty label keeps the dialog's own.
    virtual void getNextButtonLabel(QString &label) const;
    virtual bool usesExtraButton() const;
    virtual void getExtraButtonLabel(QString &label) const;
    // True lets the dialog move.
    virtual bool skipButtonClicked();
    virtual bool nextButtonClicked();
    virtual bool backButtonClicked();
    virtual void extraButtonClicked();
    virtual void activated();
    virtual void deactivated();

signals:
    void updated();
    void clickNext();
    void setWaiting(bool isWaiting);

protected:
    // Setters only store: a step that changes a flag while shown emits
    // updated() itself.
    void setWidget(QWidget *widget) { m_widget = widget; }
    void setCanContinue(bool canContinue) { m_canContinue = canContinue; }
    void setCanGoBack(bool canGoBack) { m_canGoBack = canGoBack; }
    void setCanPressExtraButton(bool canPress) { m_canPressExtraButton = canPress; }
    void setIncludeInStepCount(bool include) { m_includeInStepCount = include; }

    void recordError(const QString &errorType, const QString &errorMessage);

private:
    QString m_title;
    QWidget *m_widget;
    QSharedPointer<EventLog> m_eventLog;
    bool m_canSkip;
    bool m_canContinue = true;
    bool m_canGoBack = true;
    bool m_canPressExtraButton = false;
    bool m_includeInStepCount = true;
};
