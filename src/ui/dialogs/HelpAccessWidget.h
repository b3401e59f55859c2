#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class EventLog;

namespace Ui {
class helpAccessWidget;
}

// A small tool window introducing the getting-started guides of the web
// site. Every link followed is recorded in the event log (when there is one)
// before the desktop opens it.
class HelpAccessWidget : public QDialog
{
    Q_OBJECT

public:
    explicit HelpAccessWidget(EventLog *log, QWidget *parent = nullptr);
    ~HelpAccessWidget() override;

    // The page of the web site at the given path, with the help panel's
    // tracking parameter; the host is that of "CorvantaWeb/server".
    static QUrl guideUrl(const QString &path);

public slots:
    void linkActivated(const QString &link);
    void onButtonClicked();

private:
    EventLog *m_eventLog;
    Ui::helpAccessWidget *m_ui;
};
