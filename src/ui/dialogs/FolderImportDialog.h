#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;

namespace Ui {
class FolderImportDialogClass;
}

// Asks for one folder of the file system, to import once or to watch, and
// whether its subfolders count too; the subfolder choice is remembered for
// the next time in either mode.
class FolderImportDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode { ImportMode = 0, WatchMode = 1 };

    FolderImportDialog(QWidget *parent, Mode mode);
    ~FolderImportDialog() override;

    // Null when no folder is current.
    QString selectedFolder() const;
    bool importRecursive() const;

private slots:
    void saveState();

private:
    Ui::FolderImportDialogClass *m_ui;
    QFileSystemModel *m_model;
};
