#pragma once

#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QTimer;
class Throbber;

// The status beside a metadata lookup: the lookup button while idle, a
// spinner while retrieving, and the result for three seconds afterwards.
// The owner sets the states; the widget only times the return to idle.
class LookupWidget : public QWidget
{
    Q_OBJECT

public:
    enum State { Idle = 0, Retrieving = 1, Succeeded = 2, Failed = 3 };
    Q_ENUM(State)

    explicit LookupWidget(QWidget *parent = nullptr);
    ~LookupWidget() override;

    State state() const { return m_state; }
    // Whether the result text shows beside the icon; from the next state on.
    void setShowTextLabel(bool show) { m_showTextLabel = show; }
    bool showTextLabel() const { return m_showTextLabel; }
    // Takes the button into the layout and re-emits its clicks.
    void setLookupButton(QAbstractButton *button);
    QAbstractButton *lookupButton() const { return m_lookupButton; }

    QSize minimumSizeHint() const override;

public slots:
    void setState(LookupWidget::State state);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void timerTimeout();

private:
    State m_state = Idle;
    QTimer *m_timer;
    Throbber *m_throbber;
    QAbstractButton *m_lookupButton = nullptr;
    QLabel *m_textLabel;
    QLabel *m_iconLabel;
    QBoxLayout *m_layout;
    bool m_showTextLabel = true;
};
