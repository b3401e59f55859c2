#pragma once

#include <QDialog>
#include <QString>

// The modal about box of the Help menu; besides the name and legal links it
// offers the exact version and build as a tooltip of the version line and
// a context-menu command that copies it, for support requests.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    static void showAboutDialog(QWidget *parent);
    static QString buildString();

public slots:
    void copyVersionInfo();
};
