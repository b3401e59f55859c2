#pragma once

#include <QPointer>
#include <QShortcut>

class DebugDialog;

// Ctrl+Shift+D for windows without a console of their own: opens a console
// made on first use and owned by the shortcut.
class DebugDialogShortcut : public QShortcut
{
    Q_OBJECT

public:
    explicit DebugDialogShortcut(QWidget *parent);
    ~DebugDialogShortcut() override;

    DebugDialog *debugDialog() const { return m_debugDialog; }

public slots:
    void showDebugDialog();

private:
    QPointer<DebugDialog> m_debugDialog;
};
