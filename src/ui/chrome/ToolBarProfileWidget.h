#pragma once

#include <QWidget>

class EventLog;
class QToolBar;
class QToolButton;
class ToolBarProfileHandler;

// The signed-in user's first name and circular photo at the tool bar's end;
// fetched when shown and after every sync.
class ToolBarProfileWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToolBarProfileWidget(QToolBar *parent);

    void refresh();
    void setEventLog(EventLog *log);
    ToolBarProfileHandler *handler() const { return m_handler; }
    QToolButton *nameButton() const { return m_nameButton; }
    QToolButton *photoButton() const { return m_photoButton; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void update();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_nameButton;
    QToolButton *m_photoButton;
    ToolBarProfileHandler *m_handler;
};
