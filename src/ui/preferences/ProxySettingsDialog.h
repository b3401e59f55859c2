#pragma once

#include <QDialog>
#include <QString>

class ProxySettingsForm;

// The connection page on its own, for the sign-in step and the connection
// error page; its settings are saved only when the dialog is accepted.
class ProxySettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProxySettingsDialog(QWidget *parent = nullptr);

    void setAccountEmail(const QString &email);

public slots:
    void accept() override;

private:
    ProxySettingsForm *m_form;
};
