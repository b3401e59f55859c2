#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;
class RemoteDataStore;

namespace Ui {
class ResetDialog;
}

// Guards a reset of the user's local data behind a typed confirmation: the
// button that proceeds is enabled only while the user has typed the fixed
// sentence. Made by create(), run once by exec(), and deleted afterwards.
class ResetDialog : public QDialog
{
    Q_OBJECT

public:
    enum DialogType { ResetOnStartup = 0, ResetFromCloud = 1 };
    Q_ENUM(DialogType)

    // The main window and the store may be null (a reset before any window).
    static ResetDialog *create(DialogType type, QWidget *mainWindow, RemoteDataStore *store);
    ~ResetDialog() override;

    // 1 when the reset went ahead, 0 when the user cancelled.
    int exec() override;

public slots:
    void checkConfirmationText(const QString &text);
    void openLink(const QString &link);

private:
    ResetDialog(DialogType type, QWidget *mainWindow, RemoteDataStore *store);

    DialogType m_type;
    QPointer<QWidget> m_mainWindow;
    RemoteDataStore *m_store;
    Ui::ResetDialog *m_ui;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
