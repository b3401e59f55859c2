#pragma once

#include <QDialog>
#include <QFileInfo>
#include <QList>

#include "data/ImportFilesModel.h"

namespace Ui {
class ImportFolderPdfsDialog;
}

// Offers the other PDF files of a folder that a PDF was imported from: a
// question, an optional table of the files with a check box each, and the
// user's decision reported once through import().
class ImportFolderPdfsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ImportFolderPdfsDialog(QWidget *parent = nullptr);
    ~ImportFolderPdfsDialog() override;

    void setFilesList(const QList<QFileInfo> &files);
    void setFilesTableVisibility(bool visible);

signals:
    // Emitted before the dialog closes; an empty list for "No Thanks".
    void import(const QList<QFileInfo> &filesToImport, bool dontAskAgainChecked);

public slots:
    void toggleFilesTableVisibility();
    void filesTableCountChanged(int count);
    void notNowButtonClicked();
    void importButtonClicked();

private:
    Ui::ImportFolderPdfsDialog *ui;
    ImportFilesModel m_model;
};
