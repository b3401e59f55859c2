#pragma once

#include <QMessageBox>

// The program's message box: its static functions always add an informative
// text and a default button and keep the box at least 400 pixels wide.
class MessageDialog : public QMessageBox
{
    Q_OBJECT

public:
    explicit MessageDialog(QWidget *parent = nullptr);
    MessageDialog(QMessageBox::Icon icon, const QString &title, const QString &text,
                  QMessageBox::StandardButtons buttons = QMessageBox::NoButton,
                  QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ~MessageDialog() override;

    // QMessageBox fixes its own size when shown; a spacer in its layout makes
    // that size at least this wide.
    virtual void setMinimumWidth(int width);

    static QMessageBox::StandardButton
    information(QWidget *parent, const QString &title, const QString &text,
                const QString &informativeText,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &text,
             const QString &informativeText,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    warning(QWidget *parent, const QString &title, const QString &text,
            const QString &informativeText, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    critical(QWidget *parent, const QString &title, const QString &text,
             const QString &informativeText, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Sets the informative text, the default button and the minimum width
    // 400, and runs the dialog; returns what exec() returns.
    static int execMessageDialog(MessageDialog *dialog, const QString &informativeText,
                                 QMessageBox::StandardButton defaultButton);

private:
    static QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, QWidget *parent,
                                                   const QString &title, const QString &text,
                                                   const QString &informativeText,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton);
};
