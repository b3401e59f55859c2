#pragma once

#include <QDialog>
#include <QString>

class ThrobberWidget;

namespace Ui {
class BackupDialog;
}

// Follows a user backup into a zip file: a spinner, one line of text and an
// OK button that closes it once the backup has ended; it also closes itself
// a few seconds after the end either way.
class BackupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BackupDialog(QWidget *parent = nullptr);
    ~BackupDialog() override;

    // How long the last message stays after the backup ended.
    static constexpr int CloseDelayMs = 5000;

public slots:
    void showMessage(const QString &text);
    // For success and failure alike: the last message tells which.
    void finishedBackup();

private:
    void fitToMessage();

    Ui::BackupDialog *m_ui;
    ThrobberWidget *m_throbber;
};
