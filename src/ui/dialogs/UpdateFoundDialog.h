#pragma once

#include <QUrl>

#include "ui/webViews/WebDialog.h"

class QLabel;

// The update dialog: the changelog of a newer version with "Install" and
// "Not Now", or a line saying the check is running, found nothing or
// failed. It deletes itself when closed.
class UpdateFoundDialog : public WebDialog
{
    Q_OBJECT

public:
    enum State { Checking = 0, UpdateAvailable = 1, UpToDate = 2, CheckFailed = 3 };
    Q_ENUM(State)

    explicit UpdateFoundDialog(QWidget *parent = nullptr);

    void setState(State state, const QUrl &url, const QString &message);
    QString text() const;

public slots:
    // Shows the dialog once the changelog page has loaded.
    void showDialog();

private:
    QLabel *m_label;
    QWidget *m_container;
};
