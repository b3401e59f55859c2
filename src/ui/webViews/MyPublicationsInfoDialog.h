#pragma once

#include <QDialog>

namespace Ui {
class MyPublicationsInfoDialog;
}

// The page that explains what My Publications is for.
class MyPublicationsInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MyPublicationsInfoDialog(QWidget *parent);
    ~MyPublicationsInfoDialog() override;

signals:
    void onClickedBackButton();

private:
    Ui::MyPublicationsInfoDialog *m_ui;
};
