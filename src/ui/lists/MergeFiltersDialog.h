#pragma once

#include <QDialog>

namespace Ui {
class MergeFiltersDialog;
}

// Asks before values of the fields list are merged into another value;
// "Do not ask again" is kept in the settings when the user accepts.
class MergeFiltersDialog : public QDialog
{
    Q_OBJECT

public:
    MergeFiltersDialog();
    ~MergeFiltersDialog() override;

    void setMessage(const QString &message);
    void saveSettings();

public slots:
    void accept() override;
    void reject() override;

private:
    Ui::MergeFiltersDialog *m_ui;
};
