#pragma once

#include <QDialog>

class QAbstractButton;
class QPushButton;

namespace Ui {
class InstallUpdatesDialog;
}

// Asks whether the program may close now so that a downloaded update is
// installed, or whether the update waits for the next exit.
class InstallUpdatesDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { InstallNow = 0, InstallLater = 1, NoChoice = 2 };
    Q_ENUM(Choice)

    explicit InstallUpdatesDialog(QWidget *parent = nullptr);
    ~InstallUpdatesDialog() override;

    // The choice, not the dialog's result.
    int exec() override;

private slots:
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    QPushButton *m_installNowButton = nullptr;
    QPushButton *m_installLaterButton = nullptr;
    int m_choice = NoChoice;
    Ui::InstallUpdatesDialog *m_ui;
};
