#pragma once

#include <QDialog>

// The page that explains what My Publications is for.
class MyPublicationsInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MyPublicationsInfoDialog(QWidget *parent);

signals:
    void onClickedBackButton();
};
