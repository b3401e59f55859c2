#pragma once

#include <QDialog>
#include <QShortcut>

class QTabWidget;

// The hidden diagnostics window for support, opened with Ctrl+Shift+D.
class DebugDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DebugDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);

    // Attaches a DebugDialogShortcut to the widget; it dies with the widget.
    static QShortcut *createShortcut(QWidget *widget);

private:
    QTabWidget *m_tabs;
};
